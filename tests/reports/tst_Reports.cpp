// The printable reports rendered from the register.
#include "RegisterTest.h"
#include "ReportPage.h"

namespace {

TEST(ReportText, KeysAndNothingElse) {
  const TReportRequest Device = ParseReportText(QStringLiteral("device&rs:Command=Render&DV=125"));
  EXPECT_TRUE(Device.Error.isEmpty());
  EXPECT_EQ(Device.Name, QStringLiteral("device"));
  EXPECT_EQ(Device.Params.value(QStringLiteral("DV")), QStringLiteral("125"));
  EXPECT_TRUE(ParseReportText(QStringLiteral("last.move")).Error.isEmpty());
  for (const char* Bad : {"device&rs:Command=Render&DV=1 OR 1=1", "device&DV=99999999999999",
                          "device&DV=-1", "../device", "device&DV=1;DROP", "", "Device&DV=1"})
    EXPECT_FALSE(ParseReportText(QString::fromLatin1(Bad)).Error.isEmpty()) << Bad;
}

using Reports = TRegisterTest;
VX_INSTANTIATE_ENGINES(Reports);

TEST_P(Reports, ADevicesCardWithItsItems) {
  const int Pc = Kind(QStringLiteral("Системный блок"));
  const int Disk = Kind(QStringLiteral("Жёсткий диск"), "H");
  const int Place = Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир"));
  const int Device = this->Device(Place, Pc, QStringLiteral("PC-<01>"));
  Component(Device, Model(Disk, QStringLiteral("WD Blue 1TB")));
  const QString Page = RenderReport(
      *Db, ParseReportText(QStringLiteral("device&rs:Command=Render&DV=%1").arg(Device)));
  for (const QString& Shown :
       {QStringLiteral("<!DOCTYPE html>"), QStringLiteral("@page { size: A4"),
        QStringLiteral("thead { display: table-header-group; }"),
        QStringLiteral("Системный блок PC-&lt;01&gt;"), QStringLiteral("Бухгалтерия"),
        QStringLiteral("Кассир"), QStringLiteral("WD Blue 1TB"), QStringLiteral("Жёсткий диск")})
    EXPECT_TRUE(Page.contains(Shown)) << Shown.toStdString();
  EXPECT_FALSE(Page.contains(QStringLiteral("http"))) << "nothing loaded from the network";

  // The workplace with its user and devices.
  const int User = Add("User", "ID", {"Login", "Name"},
                       {QStringLiteral("kassa"), QStringLiteral("Кассирова Анна")});
  Db->Execute(QStringLiteral(R"(UPDATE "Workplace" SET "User" = ?, "Phone" = '215' WHERE "IdWorkplace" = ?)"),
              {User, Place});
  const QString Work = RenderReport(
      *Db, ParseReportText(QStringLiteral("workplace&rs:Command=Render&WP=%1").arg(Place)));
  for (const QString& Shown :
       {QStringLiteral("Рабочее место: Кассир"), QStringLiteral("Кассирова Анна (kassa)"),
        QStringLiteral("215"), QStringLiteral("PC-&lt;01&gt;"), QStringLiteral("Бухгалтерия")})
    EXPECT_TRUE(Work.contains(Shown)) << Shown.toStdString();

  const struct {
    const char* Text;
    const char* Says;
  } Missing[] = {{"workplace&rs:Command=Render&WP=999999", "Рабочего места с кодом 999999 в реестре нет."},{"device&rs:Command=Render&DV=999999", "Устройства с кодом 999999 в реестре нет."},
                 {"device", "Не указан параметр DV"},
                 {"nosuch", "Отчёта «nosuch» нет."},
                 {"device&DV=1 OR 1=1", "Неверный параметр отчёта"}};
  for (const auto& M : Missing)
    EXPECT_TRUE(RenderReport(*Db, ParseReportText(QString::fromUtf8(M.Text)))
                    .contains(QString::fromUtf8(M.Says)))
        << M.Text;
}

} // namespace
