// The report server over real HTTPS, logging in to the tests' PostgreSQL
// server by name and password.
#include "Exceptions.h"
#include "KovraReports.h"
#include "KovraSystem.h"
#include "RegisterTest.h"
#include "ReportServer.h"
#include "ReportServerFixture.h"
#include "TestModule.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ReportServer = TReportServerTest;
// The report server logs in to PostgreSQL only.
INSTANTIATE_TEST_SUITE_P(Engines, ReportServer, ::testing::Values(engPostgreSQL), EngineName);

// One request that succeeds, then a table of requests that must be turned away, then the log
// compared with both. A Get added here changes the number of log lines expected below.
TEST_P(ReportServer, AnswersAsThePersonWhoAsks) {
  const int Pc = Kind(QStringLiteral("Системный блок"));
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));
  // this-> is needed: the new variable Device already hides the fixture's method of that name in
  // its own initialiser.
  const int Device = this->Device(Place, Pc, QStringLiteral("Складской-1"));
  const QByteArray Card = Address("device&rs:Command=Render&DV=" + QByteArray::number(Device));

  const TReply Page = Get(Card, Reader, Password);
  EXPECT_EQ(Page.Status, 200);
  EXPECT_TRUE(Page.Page.contains(QStringLiteral("Карточка устройства: Системный блок Складской-1")));

  // Each row departs from the good request in its login or its address. 401 means the login
  // failed, 403 that it worked but may not read, 400 a malformed key, 404 an address without a
  // report. The SQL row decodes to DV=1 OR 1=1; the huge key has twenty digits and exceeds even an
  // unsigned 64-bit integer.
  const struct {
    const char* Case;
    QByteArray Address;
    QString User, Pass;
    int Status;
    const char* Says;
  } Cases[] = {
      {"wrong password", Card, Reader, QStringLiteral("не тот"), 401, "не принял имя или пароль"},
      {"no login", Card, {}, {}, 401, "Войдите именем и паролем"},
      {"no such login", Card, QStringLiteral("nobody_here"), Password, 401, "не принял"},
      {"no right to read", Card, Stranger, Password, 403, "нет прав на чтение"},
      {"a key with SQL", Address("device&rs:Command=Render&DV=1%20OR%201=1"), Reader, Password,
       400, "Неверный параметр"},
      {"a huge key", Address("device&rs:Command=Render&DV=99999999999999999999"), Reader, Password,
       400, "Неверный параметр"},
      {"an unknown report", Address("nosuch"), Reader, Password, 404, "Отчёта «nosuch» нет."},
      {"another folder", "https://localhost:" + QByteArray::number(Port) +
                             "/ReportServer/Pages/ReportViewer.aspx?%2fOther%2fdevice",
       Reader, Password, 404, "По этому адресу отчётов нет."},
      {"another page", "https://localhost:" + QByteArray::number(Port) + "/etc/passwd", Reader,
       Password, 404, "По этому адресу отчётов нет."}};
  for (const auto& C : Cases) {
    const TReply R = Get(C.Address, C.User, C.Pass);
    EXPECT_EQ(R.Status, C.Status) << C.Case;
    EXPECT_TRUE(R.Page.contains(QString::fromUtf8(C.Says))) << C.Case << ": " << R.Page.toStdString();
    // A browser asks for a name and password only when a 401 carries this challenge.
    if (C.Status == 401) {
      EXPECT_TRUE(R.Challenge.startsWith("Basic realm=")) << C.Case;
    }
  }

  // Each request is logged with who asked and the answer, never a password.
  const QStringList Requests = Log.filter(QStringLiteral(" GET /"));
  // Nine rows and the first request make ten lines. This is an ASSERT because Requests[0] is read
  // next.
  ASSERT_EQ(Requests.size(), 1 + int(std::size(Cases))) << Log.join(u'\n').toStdString();
  EXPECT_TRUE(Requests[0].contains(QStringLiteral(" %1 GET ").arg(Reader)) &&
              Requests[0].contains(QStringLiteral("DV=%1 200 ").arg(Device)))
      << Requests[0].toStdString();
  // value(0) gives an empty string when no line matches, so a missing line fails the check instead
  // of reading past the list.
  EXPECT_TRUE(Log.filter(QStringLiteral("/etc/passwd")).value(0).contains(QStringLiteral(" 404 ")));
  for (const QString& Line : Log) {
    // Three forms are looked for: the right password, the wrong one from the first row, and the
    // Base64 of name:password, which is how Basic authentication sends it.
    EXPECT_FALSE(Line.contains(Password) || Line.contains(QStringLiteral("не тот")) ||
                 Line.contains(QString::fromLatin1((Reader + QLatin1Char(':') + Password)
                                                       .toUtf8()
                                                       .toBase64())))
        << Line.toStdString();
  }
}

TEST_P(ReportServer, RefusesPlainHttp) {
  // A browser's plain request gets no page: the connection is not TLS.
  const TReply R = Get("http://localhost:" + QByteArray::number(Port) +
                           "/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2flast.move",
                       Reader, Password);
  // The status stays 0 because no HTTP answer arrived; a redirect or an error page would have
  // brought a status of its own.
  EXPECT_NE(R.Error, QNetworkReply::NoError);
  EXPECT_EQ(R.Status, 0);
  EXPECT_FALSE(R.Page.contains(QStringLiteral("Последние")));
}

// The addresses the program opens, on the workstation (the external host)
// and elsewhere (the internal one), reach the page the action asked for.
TEST_P(ReportServer, TheProgramsAddressesReachTheirPages) {
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));
  TInstallSettings Settings;
  Settings.Engine = engPostgreSQL;
  // Both hosts lead to the loopback and the same port, so one server answers for both, while the
  // host in an opened address still tells which setting was used.
  Settings.ReportHostInternal = QStringLiteral("localhost:%1").arg(Port);
  Settings.ReportHostExternal = QStringLiteral("127.0.0.1:%1").arg(Port);
  QStringList Opened;
  // The opener collects addresses through a reference to the local Opened, so the old one is put
  // back before the first ASSERT that could leave the test early.
  const TAddressOpener Old = SetAddressOpener([&](const QString& A) { Opened << A; });
  // An empty workstation name gives the internal host, this computer's own name the external one.
  // The order decides what Opened[0] and Opened[1] hold.
  for (const QString& Workstation : {QString(), GetComputerNameText()}) {
    Settings.Workstation = Workstation;
    TTestModule Module(Db, Settings);
    ViewReport(QStringLiteral("workplace&rs:Command=Render&WP=%1").arg(Place));
  }
  SetAddressOpener(Old);
  ASSERT_EQ(Opened.size(), 2);
  EXPECT_TRUE(Opened[0].startsWith(QStringLiteral("https://localhost:")));
  EXPECT_TRUE(Opened[1].startsWith(QStringLiteral("https://127.0.0.1:")));
  for (const QString& A : Opened) {
    const TReply R = Get(A.toUtf8(), Reader, Password);
    EXPECT_EQ(R.Status, 200) << A.toStdString();
    EXPECT_TRUE(R.Page.contains(QStringLiteral("Рабочее место: Кладовщик"))) << A.toStdString();
  }
}

// The program itself: settings from its file (the certificate beside it),
// the log in the file named there.
TEST_P(ReportServer, TheProgramServesWithItsSettingsFile) {
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));
  const QString Ini = Folder.filePath(QStringLiteral("Vantorix.ini"));
  {
    // The block destroys S before the program starts, and its destructor writes any pending values
    // to the file.
    QSettings S(Ini, QSettings::IniFormat);
    S.setValue(QStringLiteral("Database/Engine"), QStringLiteral("postgres"));
    S.setValue(QStringLiteral("Database/DataSource"), Db->DataSource());
    S.setValue(QStringLiteral("Database/Name"), Db->DatabaseName());
    S.setValue(QStringLiteral("ReportServer/Address"), QStringLiteral("127.0.0.1"));
    S.setValue(QStringLiteral("ReportServer/Port"), FreePort());
    S.setValue(QStringLiteral("ReportServer/Certificate"), QStringLiteral("cert.pem"));
    S.setValue(QStringLiteral("ReportServer/Key"), QStringLiteral("key.pem"));
    S.setValue(QStringLiteral("ReportServer/Log"), QStringLiteral("requests.log"));
  }
  QProcess Program;
  Program.start(QStringLiteral(VX_REPORT_SERVER_FILE), {QStringLiteral("--settings"), Ini});
  const QString LogFile = Folder.filePath(QStringLiteral("requests.log"));
  // Reads the whole file anew at each call, since another process is adding to it. Until the file
  // can be opened the text is empty, which the waits below take as not yet.
  auto LogText = [&] {
    QFile F(LogFile);
    return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
  };
  static const QRegularExpression Listening(QStringLiteral("https://127\\.0\\.0\\.1:(\\d+)/"));
  // The wait also ends when the program has stopped, so a failed start is reported at once and not
  // after 30 seconds. The match is therefore repeated below: the wait can succeed without one.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Listening.match(LogText()).hasMatch() ||
                                           Program.state() == QProcess::NotRunning; }, 30000));
  const QRegularExpressionMatch M = Listening.match(LogText());
  ASSERT_TRUE(M.hasMatch()) << Program.readAllStandardError().toStdString();
  const TReply R = Get("https://127.0.0.1:" + M.captured(1).toLatin1() +
                           "/ReportServer/Pages/ReportViewer.aspx?%2fVantorix%2fworkplace"
                           "&rs:Command=Render&WP=" + QByteArray::number(Place),
                       Reader, Password);
  EXPECT_EQ(R.Status, 200) << Program.readAllStandardError().toStdString();
  EXPECT_TRUE(R.Page.contains(QStringLiteral("Рабочее место: Кладовщик")));
  // The line may reach the file after the reply reaches the client, so it is awaited and not read
  // just once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return LogText().contains(QStringLiteral(" 200 ")); }, 10000));
  EXPECT_TRUE(LogText().contains(Reader));
  Program.kill();
  Program.waitForFinished();
}

// Loads a settings file for each port text without starting a server. Text that is not wholly a
// number from 1 to 65535 is an error, while an empty value falls back to 443, the usual HTTPS
// port. A parser that stopped at the first odd character would take 4464x for 4464.
TEST(ReportServerStart, APortOutsideItsRangeIsRefused) {
  QTemporaryDir Folder;
  const QString Ini = Folder.filePath(QStringLiteral("Vantorix.ini"));
  const struct {
    const char* Port;
    int Listens; // 0: refused
  } Cases[] = {{"70000", 0}, {"abc", 0}, {"0", 0},     {"-1", 0},      {"4464x", 0},
               {"", 443},    {"1", 1},   {"8443", 8443}, {"65535", 65535}};
  for (const auto& C : Cases) {
    {
      // F has to close before Load reads the file, hence the inner block. Truncate drops the text
      // of the row before.
      QFile F(Ini);
      ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
      F.write(QByteArray("[Database]\nEngine=postgres\n[ReportServer]\nPort=") + C.Port + "\n");
    }
    const TReportServerSettings S = TReportServerSettings::Load(Ini);
    if (C.Listens) {
      EXPECT_TRUE(S.Install.Error.isEmpty()) << C.Port << ": " << S.Install.Error.toStdString();
      EXPECT_EQ(S.Port, C.Listens) << C.Port;
    } else {
      EXPECT_TRUE(S.Install.Error.contains(QStringLiteral("Port"))) << C.Port;
    }
  }
}

// Mends one setting at a time and expects the next complaint, which pins the order of the checks:
// the engine, then whether a certificate is named, then whether its file can be read.
TEST(ReportServerStart, SaysWhatIsMissing) {
  QTemporaryDir Folder;
  TReportServerSettings Settings;
  Settings.Port = 0;
  Settings.Address = QHostAddress::LocalHost;
  Settings.Install.FileName = Folder.filePath(QStringLiteral("Vantorix.ini"));
  // Builds a new server at each call from Settings, held by reference, so it sees the changes made
  // in between. An empty text means that Start succeeded, and the check on it then fails.
  auto Refusal = [&] {
    try {
      TReportServer(Settings).Start();
    } catch (const Exception& E) {
      return E.Message();
    }
    return QString();
  };
  EXPECT_TRUE(Refusal().contains(QStringLiteral("работает с базой PostgreSQL"))) << "SQLite";
  Settings.Install.Engine = engPostgreSQL;
  EXPECT_TRUE(Refusal().contains(QStringLiteral("не указан сертификат"))) << Refusal().toStdString();
  Settings.Certificate = Folder.filePath(QStringLiteral("none.pem"));
  EXPECT_TRUE(Refusal().contains(QStringLiteral("Не удаётся прочитать «%1»").arg(Settings.Certificate)));
}

} // namespace
