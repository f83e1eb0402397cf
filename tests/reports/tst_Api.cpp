// The read-only API of the report server, asked with curl as other programs
// ask it: every answer — data and refusals alike — is JSON valid against
// the schemas of the description the server serves, which is the
// repository's; the login and rights are the asking person's.
#include "ReportServerFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Runs curl as a separate process against the server living in the test's own thread, and keeps
// each answer both in memory and as a file. The test first fills the registry, then sends a table
// of requests under different logins and notes which schema each answer file must satisfy. A
// Python script checks those files against the served description, after which single fields are
// compared with the rows inserted at the start. Provoking the login throttle comes last, because
// it affects the requests that follow.
class Api : public TReportServerTest {
protected:
  struct TAnswer {
    // The HTTP status, or 0 when curl got no answer at all.
    int Status = 0;
    QByteArray Body;
    QString File;
  };
  // curl, trusting the throwaway certificate; Extra are its other options.
  TAnswer Curl(const QString& Path, const QString& User, const QString& Pass,
               const QStringList& Extra = {}) {
    TAnswer A;
    // A new number for each request, so earlier answers stay on disk for the schema check at the
    // end.
    A.File = Folder.filePath(QStringLiteral("answer-%1.json").arg(++FAnswers));
    QStringList Args{QStringLiteral("--silent"),    QStringLiteral("--show-error"),
                     QStringLiteral("--cacert"),    Folder.filePath(QStringLiteral("cert.pem")),
                     QStringLiteral("--output"),    A.File,
                     QStringLiteral("--write-out"), QStringLiteral("%{http_code}")};
    // Without a user curl sends no Authorization header, which is how the case without a login is
    // made.
    if (!User.isEmpty()) Args << QStringLiteral("--user") << User + u':' + Pass;
    Args << Extra << QStringLiteral("https://localhost:%1/api%2").arg(Port).arg(Path);
    QProcess P;
    // Waiting must keep the event loop turning: a blocking wait would stop the server too, and
    // curl would never get its answer. If curl cannot start, the state falls back to NotRunning
    // and the status stays 0.
    P.start(QStringLiteral("curl"), Args);
    // The server answers on this thread's event loop while curl waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return P.state() == QProcess::NotRunning; }, 30000));
    // The body goes to the file, so standard output carries nothing but the status code.
    A.Status = P.readAllStandardOutput().toInt();
    QFile F(A.File);
    if (F.open(QIODevice::ReadOnly)) A.Body = F.readAll();
    return A;
  }
  // A body that is not a JSON object gives an empty one, so later lookups yield empty values and
  // fail their comparisons without a crash.
  QJsonObject Json(const TAnswer& A) { return QJsonDocument::fromJson(A.Body).object(); }

  int FAnswers = 0;
};

// PostgreSQL alone, because the fixture creates roles and sets up the server for that engine.
INSTANTIATE_TEST_SUITE_P(Engines, Api, ::testing::Values(engPostgreSQL), EngineName);

TEST_P(Api, EveryAnswerIsJsonOfItsSchemaAndAsksTheDatabaseAsThePerson) {
  const int Pc = Kind(QStringLiteral("Компьютер"), "D", QStringLiteral("ПК"));
  const int Cpu = Kind(QStringLiteral("Процессор"), "H");
  // The workplace's answer must later show this person's full name, not the login.
  const int User = Add("User", "ID", {"Login", "Name"},
                       {QStringLiteral("petrova"), QStringLiteral("Петрова Анна")});
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));
  Db->Execute(
      QStringLiteral(
          R"(UPDATE "Workplace" SET "Phone" = '21-05', "User" = ? WHERE "IdWorkplace" = ?)"),
      {User, Place});
  // The new variable hides the fixture's method of the same name, even in its own initializer,
  // hence this->. The same goes for Component below.
  const int Device = this->Device(Place, Pc, QStringLiteral("Складской-1"));
  Db->Execute(
      QStringLiteral(
          R"(UPDATE "DeviceUnit" SET "Domain" = 'sklad-1', "DevcNumber" = 'ОИТ-7' WHERE "IdDevice" = ?)"),
      {Device});
  const int Document =
      Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate"},
          {QStringLiteral("N"), QStringLiteral("117"), QDateTime(QDate(2024, 3, 14), QTime(0, 0))});
  const int Component = this->Component(Device, Model(Cpu, QStringLiteral("Core i5")));
  // Ties the component to the document and prices it. As the document's one position, it makes the
  // sum 18400.5, which the API writes as the text 18400.5000.
  Db->Execute(
      QStringLiteral(R"(UPDATE "CompleteSet" SET "NumberManufact" = 'SN-1', "DocumentId" = ?,
      "Price" = 18400.5, "Warranty" = 36 WHERE "IdComponent" = ?)"),
      {Document, Component});

  // The order matters: the checks below pick answers by their position here, such as 5 for the
  // missing device and 11 for the login without rights. Add new cases at the end, or adjust those
  // numbers.
  const struct {
    QString Path;
    int Login; // 0: none, 1: reader, 2: wrong password, 3: no rights
    // The search case has curl encode its Cyrillic query and, through --get, put it into the
    // address instead of a POST body.
    QStringList Extra;
    int Status;
    const char* Schema;
  } Cases[] = {
      {QStringLiteral("/devices/%1").arg(Device), 1, {}, 200, "Device"},
      {QStringLiteral("/workplaces/%1").arg(Place), 1, {}, 200, "Workplace"},
      {QStringLiteral("/documents/%1").arg(Document), 1, {}, 200, "Document"},
      {QStringLiteral("/computers"), 1, {}, 200, "Computers"},
      {QStringLiteral("/search"), 1, {"--get", "--data-urlencode", "q=склад"}, 200, "SearchResult"},
      {QStringLiteral("/devices/999999"), 1, {}, 404, "Error"},
      {QStringLiteral("/devices/abc"), 1, {}, 400, "Error"},
      {QStringLiteral("/search"), 1, {}, 400, "Error"},
      {QStringLiteral("/nothing"), 1, {}, 404, "Error"},
      {QStringLiteral("/computers"), 0, {}, 401, "Error"},
      {QStringLiteral("/computers"), 2, {}, 401, "Error"},
      {QStringLiteral("/computers"), 3, {}, 403, "Error"},
      {QStringLiteral("/computers"), 1, {"--request", "POST"}, 405, "Error"},
  };
  QJsonArray Manifest;
  QList<TAnswer> Answers;
  for (const auto& C : Cases) {
    // Login 2 is the reader's real name with a wrong password; the stranger has the right password
    // and fails on rights alone, so 401 and 403 are told apart.
    const QString Who = C.Login == 0 ? QString() : C.Login == 3 ? Stranger : Reader;
    const QString Pass = C.Login == 2 ? QStringLiteral("не тот") : Password;
    Answers << Curl(C.Path, Who, Pass, C.Extra);
    EXPECT_EQ(Answers.last().Status, C.Status)
        << C.Path.toStdString() << ' ' << Answers.last().Body.toStdString();
    // Refusals enter the manifest as well, so error bodies must match their schema just as data
    // does.
    Manifest.append(QJsonObject{{QStringLiteral("file"), Answers.last().File},
                                {QStringLiteral("schema"), QLatin1String(C.Schema)}});
  }

  // The description needs no login, and is the repository's.
  const TAnswer Description = Curl(QStringLiteral("/openapi.json"), {}, {});
  EXPECT_EQ(Description.Status, 200);
  QFile Kept(QStringLiteral(VX_OPENAPI_FILE));
  ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
  // Compared byte for byte, so even a difference in spacing between the served and the kept
  // description fails.
  EXPECT_EQ(Description.Body, Kept.readAll());

  const QString ManifestFile = Folder.filePath(QStringLiteral("manifest.json"));
  QFile M(ManifestFile);
  ASSERT_TRUE(M.open(QIODevice::WriteOnly));
  M.write(QJsonDocument(Manifest).toJson());
  // Closing writes out what is buffered; the script below opens the file by name and must find it
  // whole.
  M.close();
  QProcess Check;
  Check.start(QStringLiteral("python3"),
              {QStringLiteral(VX_API_CHECK), Description.File, ManifestFile});
  // A blocking wait will do here, unlike in Curl, since the script is handed files already on
  // disk. It also fails when python3 cannot be started.
  ASSERT_TRUE(Check.waitForFinished(60000));
  EXPECT_EQ(Check.exitCode(), 0) << Check.readAllStandardOutput().toStdString()
                                 << Check.readAllStandardError().toStdString();

  // What the answers say.
  const QJsonObject Card = Json(Answers[0]);
  EXPECT_EQ(Card[u"itNumber"].toString(), u"ОИТ-7");
  EXPECT_EQ(Card[u"networkName"].toString(), u"sklad-1");
  EXPECT_EQ(Card[u"components"].toArray().at(0).toObject()[u"serial"].toString(), u"SN-1");
  EXPECT_EQ(Card[u"components"].toArray().at(0).toObject()[u"documentDate"].toString(),
            u"2024-03-14");
  EXPECT_EQ(Json(Answers[1])[u"user"].toString(), u"Петрова Анна");
  // Money travels as text with four decimals, so no reader loses digits to a floating-point
  // number.
  EXPECT_EQ(Json(Answers[2])[u"sum"].toString(), u"18400.5000");
  EXPECT_EQ(Json(Answers[3])[u"computers"].toArray().at(0).toObject()[u"networkName"].toString(),
            u"sklad-1");
  bool FoundPlace = false;
  // The query was in lower case and the department is capitalised, so this also shows that search
  // ignores case. Other hits may come in any order; one matching department is enough.
  for (const QJsonValue& Hit : Json(Answers[4])[u"results"].toArray())
    FoundPlace |= Hit.toObject()[u"type"].toString() == u"department" &&
                  Hit.toObject()[u"name"].toString().contains(u"Склад");
  EXPECT_TRUE(FoundPlace) << Answers[4].Body.toStdString();
  EXPECT_EQ(Json(Answers[5])[u"error"].toObject()[u"message"].toString(),
            u"Устройства с кодом 999999 в реестре нет.");
  // The refusal for missing rights names the login that lacks them.
  EXPECT_TRUE(Json(Answers[11])[u"error"].toObject()[u"message"].toString().contains(Stranger));
  // The log names who asked what, never a password.
  EXPECT_FALSE(Log.join(u'\n').contains(Password));

  // Failed logins in a row are throttled as the pages' are, in JSON.
  TAnswer Throttled;
  // Stops at the first 429 and gives up after four tries. Keep this at the end: a reader's request
  // after it could be met by the throttle instead of its own answer.
  for (int I = 0; I < 4 && Throttled.Status != 429; ++I)
    Throttled = Curl(QStringLiteral("/computers"), Reader, QStringLiteral("не тот"));
  EXPECT_EQ(Throttled.Status, 429);
  EXPECT_EQ(Json(Throttled)[u"error"].toObject()[u"code"].toString(), u"too_many_requests");
}

} // namespace
