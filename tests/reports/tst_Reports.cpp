// The printable reports rendered from the register.
#include "DemoData.h"
#include "FormatSettings.h"
#include "RegisterTest.h"
#include "ReportPage.h"
#include "Secrets.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// A report text is a name followed by parameters joined with &. The rs:Command part is accepted
// but is not needed: last.move parses without it.
TEST(ReportText, KeysAndNothingElse) {
  const TReportRequest Device = ParseReportText(QStringLiteral("device&rs:Command=Render&DV=125"));
  EXPECT_TRUE(Device.Error.isEmpty());
  EXPECT_EQ(Device.Name, QStringLiteral("device"));
  EXPECT_EQ(Device.Params.value(QStringLiteral("DV")), QStringLiteral("125"));
  EXPECT_TRUE(ParseReportText(QStringLiteral("last.move")).Error.isEmpty());
  // Each text breaks one rule: a key must be plain decimal digits, without sign, hexadecimal
  // prefix or trailing SQL, and within range; a name may not be empty, hold a path or start with a
  // capital. In the last text DV is given twice, the second time as %31, the percent-encoded digit
  // 1.
  for (const char* Bad : {"device&rs:Command=Render&DV=1 OR 1=1", "device&DV=99999999999999",
                          "device&DV=-1", "../device", "device&DV=1;DROP", "", "Device&DV=1",
                          "device&DV=0x10", "device&DV=1&DV=%31"})
    EXPECT_FALSE(ParseReportText(QString::fromLatin1(Bad)).Error.isEmpty()) << Bad;
  // An empty value is a parameter not given: the sheet of a card without
  // lines prints with "User=".
  const TReportRequest Sheet = ParseReportText(QStringLiteral("user.install&rs:Command=Render&User="));
  EXPECT_TRUE(Sheet.Error.isEmpty());
  EXPECT_TRUE(Sheet.Params.isEmpty());
}

using Reports = TRegisterTest;
VX_INSTANTIATE_ENGINES(Reports);

// Builds one workplace with one device and one component, then renders its device card, its
// workplace sheet and its labels, so that the same device can be compared across the three pages.
// The table at the end holds the requests that cannot be met.
TEST_P(Reports, ADevicesCardWithItsItems) {
  const int Pc = Kind(QStringLiteral("Системный блок"));
  const int Disk = Kind(QStringLiteral("Жёсткий диск"), "H");
  const int Place = Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир"));
  // The angle brackets are there to show that names are escaped: the page must hold PC-&lt;01&gt;,
  // or the browser would read the name as a tag.
  const int Device = this->Device(Place, Pc, QStringLiteral("PC-<01>"));
  Component(Device, Model(Disk, QStringLiteral("WD Blue 1TB")));
  const QString Page = RenderReport(
      *Db, ParseReportText(QStringLiteral("device&rs:Command=Render&DV=%1").arg(Device)));
  // The first three are the page's frame: a full HTML document, the A4 print size, and the rule
  // that repeats table headings on each printed sheet. The rest come from the register.
  for (const QString& Shown :
       {QStringLiteral("<!DOCTYPE html>"), QStringLiteral("@page { size: A4"),
        QStringLiteral("thead { display: table-header-group; }"),
        QStringLiteral("Системный блок PC-&lt;01&gt;"), QStringLiteral("Бухгалтерия"),
        QStringLiteral("Кассир"), QStringLiteral("WD Blue 1TB"), QStringLiteral("Жёсткий диск")})
    EXPECT_TRUE(Page.contains(Shown)) << Shown.toStdString();
  // The search is for the bare text, so even a namespace address on an inline drawing would fail
  // it.
  EXPECT_FALSE(Page.contains(QStringLiteral("http"))) << "nothing loaded from the network";

  // The workplace with its user and devices.
  const int User = Add("User", "ID", {"Login", "Name"},
                       {QStringLiteral("kassa"), QStringLiteral("Кассирова Анна")});
  // The workplace is linked to its user only after the device card was rendered, so the user and
  // phone are looked for on the workplace sheet alone.
  Db->Execute(QStringLiteral(R"(UPDATE "Workplace" SET "User" = ?, "Phone" = '215' WHERE "IdWorkplace" = ?)"),
              {User, Place});
  const QString Work = RenderReport(
      *Db, ParseReportText(QStringLiteral("workplace&rs:Command=Render&WP=%1").arg(Place)));
  for (const QString& Shown :
       {QStringLiteral("Рабочее место: Кассир"), QStringLiteral("Кассирова Анна (kassa)"),
        QStringLiteral("215"), QStringLiteral("PC-&lt;01&gt;"), QStringLiteral("Бухгалтерия")})
    EXPECT_TRUE(Work.contains(Shown)) << Shown.toStdString();

  // The device's code one way on its card, in its workplace's list and on its label.
  const QString Code = HexCode(Device);
  const QString Labels = RenderReport(
      *Db, ParseReportText(QStringLiteral("labels&rs:Command=Render&WP=%1").arg(Place)));
  EXPECT_TRUE(Page.contains(QStringLiteral("<th>Код</th><td>%1</td>").arg(Code)));
  EXPECT_TRUE(Work.contains(QStringLiteral("<tr><td>%1</td>").arg(Code)));
  EXPECT_TRUE(Labels.contains(QStringLiteral("Код: %1<br>").arg(Code)));

  // RenderReport answers a request it cannot meet with a page that says why; an exception would
  // fail the test. The rows keep three cases apart: a parameter not given, which includes an empty
  // User=, a well-formed key that the register does not hold, and a text that does not parse. An
  // unknown department is reported as one without devices.
  const struct {
    const char* Text;
    const char* Says;
  } Missing[] = {{"workplace&rs:Command=Render&WP=999999", "Рабочего места с кодом 999999 в реестре нет."},{"device&rs:Command=Render&DV=999999", "Устройства с кодом 999999 в реестре нет."},
                 {"device", "Не указан параметр DV"},
                 {"labels", "Не указан параметр WP или DP"},
                 {"user.install&rs:Command=Render&User=", "Не указан параметр User"},
                 {"document&rs:Command=Render&DOC=999999", "Документа с кодом 999999 в реестре нет."},
                 {"user.info&rs:Command=Render&ID=999999", "Пользователя с кодом 999999 в реестре нет."},
                 {"user.install&rs:Command=Render&User=999999", "Пользователя с кодом 999999 в реестре нет."},
                 {"labels&rs:Command=Render&DP=999999", "В подразделении с кодом 999999 устройств нет."},
                 {"nosuch", "Отчёта «nosuch» нет."},
                 {"device&DV=1 OR 1=1", "Неверный параметр отчёта"}};
  for (const auto& M : Missing)
    EXPECT_TRUE(RenderReport(*Db, ParseReportText(QString::fromUtf8(M.Text)))
                    .contains(QString::fromUtf8(M.Says)))
        << M.Text;
}

// The demo organisation's every report: what each key selects is on its
// page, passwords opened with the installation's key.
// The demo organisation's register and what a report page shows of it.
class DemoReports : public TRegisterTest {
protected:
  void SetUp() override {
    TRegisterTest::SetUp();
    // A skip or a fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before Db is used.
    if (IsSkipped() || HasFatalFailure()) return;
    DemoData::Fill(*Db);
  }
  // The page of a report, checked to load nothing from the network.
  QString Page(const QString& Text) {
    const QString R = RenderReport(*Db, ParseReportText(Text));
    EXPECT_FALSE(R.contains(QStringLiteral("http"))) << "nothing loaded from the network: "
                                                      << Text.toStdString();
    return R;
  }
  // Escapes the expected text the way the page does, so names with quotes or ampersands still
  // match. Checks that look for markup itself call contains directly.
  static bool Has(const QString& Page, const QString& Shown) {
    return Page.contains(Shown.toHtmlEscaped());
  }
  // Returns the first column of each row as text. A null would come back as an empty string, which
  // is found in any page, so the queries for domains, logins and mail addresses leave nulls out.
  QStringList All(const QString& Sql, const QVariantList& Binds = {}) {
    QStringList R;
    QSqlQuery Q = Db->Execute(Sql, Binds);
    while (Q.next()) R << Q.value(0).toString();
    return R;
  }
  // The device with the most entries.
  int RichestDevice() {
    // Ties go to the lowest key, so the same device is chosen on each run and engine.
    return Value(QStringLiteral(R"(SELECT "CmplIdDevice" FROM "CompleteSet"
        WHERE "CmplIdDevice" IS NOT NULL GROUP BY "CmplIdDevice"
        ORDER BY COUNT(*) DESC, "CmplIdDevice" LIMIT 1)")).toInt();
  }
  // A card with a password and a mail password.
  int UserWithPasswords() {
    // Both passwords are required so that the card has something sealed to open, and ignored users
    // are left out.
    return Value(QStringLiteral(R"(SELECT MIN("ID") FROM "User"
        WHERE "Pass" IS NOT NULL AND "MailPass" IS NOT NULL AND NOT "Ignored")")).toInt();
  }
};
VX_INSTANTIATE_ENGINES(DemoReports);

TEST_P(DemoReports, ADevicesCardShowsEachOfItsModels) {
  const int Device = RichestDevice();
  const QString Card = Page(QStringLiteral("device&rs:Command=Render&DV=%1").arg(Device));
  const QStringList Models = All(QStringLiteral(R"(SELECT m."ModlName" FROM "CompleteSet" c
      JOIN "Model" m ON m."IdModel" = c."CmplIdModel" WHERE c."CmplIdDevice" = ?)"), {Device});
  // With a single model the test could not tell a card that lists its entries from one that shows
  // only the first.
  ASSERT_GE(Models.size(), 2);
  for (const QString& M : Models) EXPECT_TRUE(Has(Card, M)) << M.toStdString();
}

TEST_P(DemoReports, ADocumentShowsItsSupplierEveryPositionAndTheTotal) {
  // Takes the document with the most priced entries. Entries without a price do not count towards
  // this choice, but they are counted as positions below.
  const int Doc = Value(QStringLiteral(R"(SELECT "DocumentId" FROM "CompleteSet"
      WHERE "DocumentId" IS NOT NULL AND "Price" IS NOT NULL GROUP BY "DocumentId"
      ORDER BY COUNT(*) DESC, "DocumentId" LIMIT 1)")).toInt();
  const QString Document = Page(QStringLiteral("document&rs:Command=Render&DOC=%1").arg(Doc));
  const QString Supplier = Value(QStringLiteral(R"(SELECT c."ClntNameFull" FROM "Document" d
      JOIN "Client" c ON c."IdClient" = d."DocClient" WHERE d."IdDocument" = ?)"), {Doc}).toString();
  EXPECT_TRUE(Has(Document, Supplier)) << Supplier.toStdString();
  // The amount is compared as printed, in Russian form with a decimal comma, two decimals and the
  // rouble sign, so a page that rounded or grouped digits differently would fail.
  const QLocale Ru(QLocale::Russian, QLocale::Russia);
  // SUM passes over entries without a price, so they add nothing to the total.
  const double Total = Value(QStringLiteral(
      R"(SELECT SUM("Price") FROM "CompleteSet" WHERE "DocumentId" = ?)"), {Doc}).toDouble();
  EXPECT_TRUE(Has(Document, QStringLiteral("Итого"))) << "the total line";
  EXPECT_TRUE(Has(Document, Ru.toCurrencyString(Total, QStringLiteral("₽"), 2)))
      << Ru.toCurrencyString(Total, QStringLiteral("₽"), 2).toStdString();
  const int Positions = Value(QStringLiteral(
      R"(SELECT COUNT(*) FROM "CompleteSet" WHERE "DocumentId" = ?)"), {Doc}).toInt();
  // Counts table rows that open with a plain cell. The equality holds only while the heading and
  // total lines open in another way, so a change to the row markup of this report has to keep that
  // difference.
  EXPECT_EQ(Document.count(QStringLiteral("<tr><td>")), Positions);
}

TEST_P(DemoReports, AUsersCardAndTheMailboxesHandThePasswordsOverOpened) {
  const int User = UserWithPasswords();
  const QString Sealed = Value(QStringLiteral(R"(SELECT "Pass" FROM "User" WHERE "ID" = ?)"),
                               {User}).toString();
  // Without this the test would prove nothing: a password stored in the open would appear on the
  // card even if the report never opened it.
  ASSERT_TRUE(Secrets::IsSealed(Sealed));
  const QString UserCard = Page(QStringLiteral("user.info&rs:Command=Render&ID=%1").arg(User));
  EXPECT_TRUE(Has(UserCard, Secrets::Open(Sealed)));
  // vx1: is looked for as the mark of sealed text. The card may show the opened password, but the
  // stored form must not slip through anywhere on it, the mail password included.
  EXPECT_FALSE(UserCard.contains(QStringLiteral("vx1:"))) << "no sealed text printed";
  const QString Mail = Page(QStringLiteral("mail.box"));
  EXPECT_FALSE(Mail.contains(QStringLiteral("vx1:")));
  for (const QString& Box : All(QStringLiteral(
           R"(SELECT "EMail" FROM "User" WHERE "EMail" IS NOT NULL AND NOT "Ignored")")))
    EXPECT_TRUE(Has(Mail, Box)) << Box.toStdString();
}

TEST_P(DemoReports, TheListsHoldEveryComputerUserAndMarkedDevice) {
  const QString Computers = Page(QStringLiteral("computer.list"));
  // A device counts as a computer here when its Domain is filled in.
  for (const QString& Name :
       All(QStringLiteral(R"(SELECT "Domain" FROM "DeviceUnit" WHERE "Domain" IS NOT NULL)")))
    EXPECT_TRUE(Has(Computers, Name)) << Name.toStdString();
  const QString Users = Page(QStringLiteral("user.list"));
  for (const QString& Login : All(QStringLiteral(
           R"(SELECT "Login" FROM "User" WHERE NOT "Ignored" AND "Login" IS NOT NULL)")))
    EXPECT_TRUE(Has(Users, Login)) << Login.toStdString();
  const QString Prevention = Page(QStringLiteral("prevention"));
  const int Marked = Value(QStringLiteral(
      R"(SELECT COUNT(*) FROM "DeviceUnit" WHERE "PreventionNeed")")).toInt();
  // With no marked device an empty page would satisfy the comparison below, as 0 equals 0.
  ASSERT_GT(Marked, 0);
  EXPECT_EQ(Prevention.count(QStringLiteral("<tr><td>")), Marked);
}

// The last moves name where an entry went and where it stood before.
TEST_P(DemoReports, TheLastMovesNameWhereAnEntryWentFrom) {
  const QString Moves = Page(QStringLiteral("last.move"));
  EXPECT_TRUE(Has(Moves, QStringLiteral("Последние перемещения")));
  // The demo data has to leave at least one arrival among the last moves for this word to be
  // shown.
  EXPECT_TRUE(Has(Moves, QStringLiteral("поступление")));
}

TEST_P(DemoReports, TheConfigurationSheetShowsItsHeadingsAndMarks) {
  const int User = UserWithPasswords();
  Db->Execute(QStringLiteral(R"(INSERT INTO "UserInstall" ("User", "Line", "Title", "Name", "Done")
      VALUES (?, 1, ?, 'Программы', ?), (?, 2, ?, 'Офисный пакет', ?))"),
              {User, true, false, User, false, true});
  const QString Sheet = Page(QStringLiteral("user.install&rs:Command=Render&User=%1").arg(User));
  // A heading spans both columns and so has no cell for a mark, while an item has its name in one
  // cell and its mark in the next.
  EXPECT_TRUE(Sheet.contains(QStringLiteral("<tr class=\"group\"><th colspan=\"2\">Программы")));
  EXPECT_TRUE(Sheet.contains(QStringLiteral("<td>Офисный пакет</td><td class=\"mark\">☑")));
}

// Labels: one a device, a department's counting the departments below it.
TEST_P(DemoReports, LabelsOfADepartmentCoverTheDepartmentsBelowIt) {
  // Picks a department at the top that has at least one below it. Inside EXISTS the alias b is the
  // lower department and the full name still means the outer row. Without a match MIN gives null,
  // which reads as 0 and stops the test.
  const int Top = Value(QStringLiteral(R"(SELECT MIN("IdDepartment") FROM "Department"
      WHERE "DprtIdHigher" IS NULL AND EXISTS (SELECT 1 FROM "Department" b
        WHERE b."DprtIdHigher" = "Department"."IdDepartment"))")).toInt();
  ASSERT_GT(Top, 0) << "the demo has nested departments";
  QStringList Tree{QString::number(Top)};
  // Walks the tree level by level while the list grows: if 1 has 2 and 3 below it and 2 has 4,
  // Tree becomes 1, 2, 3, 4. The index and the size read anew at each step are needed because
  // appending would invalidate iterators. The walk ends only if no department lies below itself.
  for (int I = 0; I < Tree.size(); ++I)
    Tree << All(QStringLiteral(R"(SELECT "IdDepartment" FROM "Department" WHERE "DprtIdHigher" = ?)"),
                {Tree[I].toInt()});
  int Below = 0;
  // A device stands at one workplace and a workplace in one department, so adding up the
  // departments counts no device twice.
  for (const QString& D : Tree)
    Below += Value(QStringLiteral(R"(SELECT COUNT(*) FROM "DeviceUnit" v JOIN "Workplace" w
        ON w."IdWorkplace" = v."DevcIdWorkplace" WHERE w."WrkpIdDepartment" = ?)"), {D.toInt()}).toInt();
  const QString Labels = Page(QStringLiteral("labels&rs:Command=Render&DP=%1").arg(Top));
  // Each label carries one QR drawing, so counting the drawings counts the labels.
  EXPECT_EQ(Labels.count(QStringLiteral("<svg class=\"qr\"")), Below);
  const int Device = RichestDevice();
  const int Place = Value(QStringLiteral(R"(SELECT "DevcIdWorkplace" FROM "DeviceUnit"
      WHERE "IdDevice" = ?)"), {Device}).toInt();
  // The other way to ask for labels, by workplace, must include the device that stands there.
  EXPECT_TRUE(Page(QStringLiteral("labels&rs:Command=Render&WP=%1").arg(Place))
                  .contains(QStringLiteral("Код: %1").arg(HexCode(Device))));
}

} // namespace

// The summary for print: its three charts drawn in the page, holding what
// the register counts, and its two lists.
TEST_P(DemoReports, TheSummaryDrawsItsChartsFromTheRegistersCounts) {
  const QString Summary = Page(QStringLiteral("summary"));
  // The space after svg keeps the search to opening tags.
  EXPECT_EQ(Summary.count(QStringLiteral("<svg ")), 3);
  // The three conditions do not overlap. In SQL, NOT of a null is null and not true, so a device
  // never checked falls under the third state and not under the second.
  const struct {
    const char* Shown;
    const char* Where;
  } States[] = {{"Отвечали", R"("OnLine")"},
                {"Не отвечали", R"(NOT "OnLine")"},
                {"Не проверялись", R"("OnLine" IS NULL)"}};
  for (const auto& S : States) {
    const int Count = Value(QStringLiteral(R"(SELECT COUNT(*) FROM "DeviceUnit"
        WHERE "Domain" IS NOT NULL AND %1)")
                                .arg(QLatin1String(S.Where)))
                          .toInt();
    // A state without devices is not required to appear, so only counts above zero are looked for.
    if (Count > 0) {
      EXPECT_TRUE(Has(Summary, QStringLiteral("%1: %2").arg(QString::fromUtf8(S.Shown)).arg(Count)))
          << S.Shown;
    }
  }
  const int Devices = Value(QStringLiteral(R"(SELECT COUNT(*) FROM "DeviceUnit")")).toInt();
  int Drawn = 0;
  // Matches the number written beside a bar and captures its digits. It relies on the exact
  // markup, with text-anchor as the last attribute before the number.
  static const QRegularExpression Total(QStringLiteral(R"(text-anchor="start">(\d+)</text>)"));
  // section with 0, 0 keeps the text before the first closing svg tag, so only the first chart is
  // read and the figures of the other two stay out of the sum. Bars of 3, 5 and 2 would give 10.
  for (const QRegularExpressionMatch& M :
       Total.globalMatch(Summary.section(QStringLiteral("</svg>"), 0, 0)))
    Drawn += M.captured(1).toInt();
  EXPECT_EQ(Drawn, Devices) << "every device in its department's bar";
  EXPECT_TRUE(Has(Summary, QStringLiteral("Гарантия заканчивается в ближайшие 90 дней")));
  EXPECT_TRUE(Has(Summary, QStringLiteral("Замены расходных материалов в ближайшие 30 дней")));
}
