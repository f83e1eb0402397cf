// Report pages printed by a real browser: headless Chromium makes a PDF,
// poppler's pdftotext reads it back. The browser runs in a network namespace
// of its own with no way out, so nothing it might try leaves this computer.
#include "RegisterTest.h"
#include "ReportPage.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

class ReportBrowser : public TRegisterTest {
protected:
  void SetUp() override {
    TRegisterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    ASSERT_FALSE(Chromium.isEmpty()) << "chromium is a test package";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
    ASSERT_TRUE(Folder.isValid());
    // A user and network namespace where the system allows one to anybody,
    // a network namespace alone where only root may (as in containers).
    for (const QStringList& Way : {QStringList{QStringLiteral("--user"),
                                               QStringLiteral("--map-root-user"),
                                               QStringLiteral("--net")},
                                   QStringList{QStringLiteral("--net")}}) {
      QProcess Probe;
      Probe.start(QStringLiteral("unshare"), Way + QStringList{QStringLiteral("true")});
      if (Probe.waitForFinished(30000) && Probe.exitStatus() == QProcess::NormalExit &&
          Probe.exitCode() == 0) {
        Isolation = Way;
        break;
      }
    }
    ASSERT_FALSE(Isolation.isEmpty()) << "no network namespace for the browser";
  }

  // Prints the report to a PDF; the path of the PDF.
  QString Print(const QString& Report) {
    const QString Name = Report.section(QLatin1Char('&'), 0, 0);
    const QString Html = Folder.filePath(Name + QStringLiteral(".html"));
    const QString Pdf = Folder.filePath(Name + QStringLiteral(".pdf"));
    QFile Page(Html);
    EXPECT_TRUE(Page.open(QIODevice::WriteOnly));
    Page.write(RenderReport(*Db, ParseReportText(Report)).toUtf8());
    Page.close();
    QProcess Browser;
    Browser.setProcessChannelMode(QProcess::MergedChannels);
    Browser.start(QStringLiteral("unshare"),
                  Isolation + QStringList{Chromium, QStringLiteral("--headless"),
                   QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                   QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
                   QStringLiteral("--disable-component-update"),
                   QStringLiteral("--user-data-dir=") + Folder.filePath(QStringLiteral("profile")),
                   QStringLiteral("--no-pdf-header-footer"),
                   QStringLiteral("--print-to-pdf=") + Pdf, QUrl::fromLocalFile(Html).toString()});
    EXPECT_TRUE(Browser.waitForFinished(120000));
    EXPECT_TRUE(QFile::exists(Pdf)) << Browser.readAll().toStdString();
    return Pdf;
  }

  // The text of a page of the PDF (0: all of it).
  static QString PdfText(const QString& Pdf, int Page = 0) {
    QStringList Args;
    if (Page > 0)
      Args << QStringLiteral("-f") << QString::number(Page) << QStringLiteral("-l")
           << QString::number(Page);
    QProcess P;
    P.start(QStringLiteral("pdftotext"), Args << Pdf << QStringLiteral("-"));
    EXPECT_TRUE(P.waitForFinished(60000));
    return QString::fromUtf8(P.readAllStandardOutput());
  }

  QString Chromium;
  QStringList Isolation;
  QTemporaryDir Folder;
};
// The pages are the same on both engines.
INSTANTIATE_TEST_SUITE_P(Engines, ReportBrowser, ::testing::Values(engSQLite), EngineName);

TEST_P(ReportBrowser, PrintsADeviceAndALongDocumentWithItsHeadingOnEveryPage) {
  const int Supplier =
      Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Ромашка и партнёры»")});
  const int Doc = Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate", "DocClient"},
                      {"N", "77", QDate(2026, 3, 2).startOfDay(), Supplier});
  const int Ram = Kind(QStringLiteral("Оперативная память"), "H");
  const int Device =
      this->Device(Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир")),
                   Kind(QStringLiteral("Ноутбук")), QStringLiteral("Ёлочка-15"));
  const int Memory = Model(Ram, QStringLiteral("Модуль памяти DDR4 8 ГБ"));
  for (int Position = 1; Position <= 120; ++Position) {
    const int Part = Component(Device, Memory);
    Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ?,
        "DocumentPosition" = ?, "Price" = 2500 WHERE "IdComponent" = ?)"),
                {Doc, Position, Part});
  }

  const QString Card = PdfText(Print(QStringLiteral("device&rs:Command=Render&DV=%1").arg(Device)));
  EXPECT_TRUE(Card.contains(QStringLiteral("Ноутбук Ёлочка-15"))) << Card.toStdString();
  EXPECT_TRUE(Card.contains(QStringLiteral("Бухгалтерия")));

  const QString Pdf = Print(QStringLiteral("document&rs:Command=Render&DOC=%1").arg(Doc));
  const QString All = PdfText(Pdf);
  EXPECT_TRUE(All.contains(QStringLiteral("ООО «Ромашка и партнёры»"))) << All.toStdString();
  const int Pages = int(All.count(QLatin1Char('\f')));
  ASSERT_GE(Pages, 3) << "120 positions take several pages";
  for (int Page = 1; Page <= Pages; ++Page) {
    const QString Text = PdfText(Pdf, Page);
    // The positions' table begins on the first page and heads every other.
    EXPECT_TRUE(Text.contains(QStringLiteral("Модель")) && Text.contains(QStringLiteral("Цена")))
        << "page " << Page << ": " << Text.toStdString();
  }
  EXPECT_TRUE(PdfText(Pdf, Pages).contains(QStringLiteral("Итого")));
}

} // namespace

// The summary's charts are drawn by the browser: their words reach the PDF.
TEST_P(ReportBrowser, PrintsTheSummaryWithItsCharts) {
  const int Place = Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир"));
  const int Pc = Kind(QStringLiteral("Системный блок"));
  const int Computer = Device(Place, Pc, QStringLiteral("HP ProDesk"));
  Db->Execute(
      QStringLiteral(
          R"(UPDATE "DeviceUnit" SET "Domain" = 'PC-1', "OnLine" = ? WHERE "IdDevice" = ?)"),
      {true, Computer});
  const QString Text = PdfText(Print(QStringLiteral("summary")));
  for (const QString& Shown : {QStringLiteral("Сводка"), QStringLiteral("Бухгалтерия"),
                               QStringLiteral("Системный блок"), QStringLiteral("Отвечали: 1")})
    EXPECT_TRUE(Text.contains(Shown)) << Shown.toStdString() << "\n" << Text.toStdString();
}
