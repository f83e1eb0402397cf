// The summary tab: its charts hold what the register counts, its lists
// what ends or is due soon, and a click on a bar, a slice or a row leads to
// the matching list.
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "PlacementFixture.h"
#include "fmSummary.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QTest>

namespace {

class SummaryTab : public TPlacementTest {
protected:
  void SetUp() override {
    TPlacementTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const QDate Today = QDate::currentDate();
    const int Pc = Kind(QStringLiteral("Системный блок")),
              Printer = Kind(QStringLiteral("Принтер"));
    const int Cpu = Kind(QStringLiteral("Процессор"), "H"), Os = Kind(QStringLiteral("ОС"), "S");
    const int Toner = Kind(QStringLiteral("Картридж"), "M");
    Accounts = Department(QStringLiteral("Бухгалтерия"));
    const int Cash = Department(QStringLiteral("Касса"), Accounts);
    It = Department(QStringLiteral("ОИТ"));
    const int Chief = Workplace(Accounts, QStringLiteral("Главный бухгалтер"));
    const int Desk = Workplace(Cash, QStringLiteral("Кассир"));
    const int Admin = Workplace(It, QStringLiteral("Администратор"));
    AccountsPc = Device(Chief, Pc, QStringLiteral("HP ProDesk"));
    Device(Chief, Printer, QStringLiteral("LaserJet"));
    Printed = Device(Desk, Printer, QStringLiteral("Kyocera"));
    for (int I = 0; I < 3; ++I)
      ItPcs << Device(Admin, Pc, QStringLiteral("ПК %1").arg(I));
    // Network names and the last check: two answered, one did not, one never checked.
    const QVariant Never;
    const QList<std::pair<int, QVariant>> Checks{
        {AccountsPc, true}, {ItPcs[0], true}, {ItPcs[1], false}, {ItPcs[2], Never}};
    for (const auto& [V, OnLine] : Checks)
      Db->Execute(QStringLiteral(
                      R"(UPDATE "DeviceUnit" SET "Domain" = ?, "OnLine" = ? WHERE "IdDevice" = ?)"),
                  {QStringLiteral("PC-%1").arg(V), OnLine, V});
    // Made in 2021 twice and in 2023 once; software has no year that counts.
    const int CpuModel = Model(Cpu, QStringLiteral("Core i5"));
    for (const auto& [V, Year] : {std::pair{ItPcs[0], 2021}, {ItPcs[1], 2021}, {ItPcs[2], 2023}}) {
      Made << Component(V, CpuModel);
      Db->Execute(
          QStringLiteral(R"(UPDATE "CompleteSet" SET "DateManufact" = ? WHERE "IdComponent" = ?)"),
          {QDate(Year, 3, 1).startOfDay(), Made.last()});
    }
    const int System = Component(AccountsPc, Model(Os, QStringLiteral("Windows")));
    Db->Execute(
        QStringLiteral(R"(UPDATE "CompleteSet" SET "DateManufact" = ? WHERE "IdComponent" = ?)"),
        {QDate(2021, 1, 1).startOfDay(), System});
    // Warranties of a year: one ends in 10 days, one in 100, one ended yesterday.
    for (const auto& [Entry, Days] : {std::pair{Made[0], 10}, {Made[1], 100}, {Made[2], -1}})
      Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "Warranty" = 12, "DateSeller" = ?
                                    WHERE "IdComponent" = ?)"),
                  {Today.addDays(Days).addMonths(-12).startOfDay(), Entry});
    // Toner put in 380 and 190 days ago: the next is due today.
    const int TonerModel = Model(Toner, QStringLiteral("CF259A"));
    const int Old = Component(Printed, TonerModel);
    NewToner = Component(Printed, TonerModel);
    for (const auto& [Entry, Days] : {std::pair{Old, 380}, {NewToner, 190}})
      Db->Execute(
          QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplDateSet" = ? WHERE "IdComponent" = ?)"),
          {Today.addDays(-Days).startOfDay(), Entry});
  }

  // Clicks a point of a chart's plot (in the series' values) as the user would.
  static void ClickAt(QChartView* View, const QPointF& Value, QAbstractSeries* Series) {
    const QPointF Scene = View->chart()->mapToPosition(Value, Series);
    QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->mapFromScene(Scene));
  }

  int Accounts = 0, It = 0, AccountsPc = 0, Printed = 0, NewToner = 0;
  QList<int> ItPcs, Made;
};

VX_INSTANTIATE_ENGINES(SummaryTab);

TEST_P(SummaryTab, ChartsHoldTheRegistersCountsAndLeadToTheirLists) {
  Form();
  TSummaryFM F;
  F.resize(1200, 800);
  F.show();
  F.acRefresh->trigger();

  // Devices by kind per department: the sub-department counts in its own.
  const auto Kinds = F.srKinds->barSets();
  ASSERT_EQ(F.chKinds->chart()->axes(Qt::Vertical).size(), 1);
  QMap<QString, QList<qreal>> Bars;
  for (QBarSet* Set : Kinds)
    for (int I = 0; I < Set->count(); ++I)
      Bars[Set->label()] << Set->at(I);
  for (const auto& [Department, Index] : {std::pair{Accounts, 0}, {It, 1}})
    for (const QString& Kind : {QStringLiteral("Системный блок"), QStringLiteral("Принтер")}) {
      const int Counted = Value(QStringLiteral(R"(
          WITH RECURSIVE "Sub"("Id") AS (SELECT CAST(? AS INTEGER) UNION
            SELECT d."IdDepartment" FROM "Department" d JOIN "Sub" s ON d."DprtIdHigher" = s."Id")
          SELECT COUNT(*) FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
          JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
          WHERE w."WrkpIdDepartment" IN (SELECT "Id" FROM "Sub") AND k."KindName" = ?)"),
                                {Department, Kind})
                              .toInt();
      EXPECT_EQ(Bars.value(Kind).value(Index), Counted) << Kind.toStdString() << Index;
    }
  EXPECT_EQ(Bars.value(QStringLiteral("Принтер")), (QList<qreal>{2, 0}));

  // Equipment by year: hardware only.
  ASSERT_EQ(F.srYears->barSets().size(), 1);
  QBarSet* Years = F.srYears->barSets().front();
  ASSERT_EQ(Years->count(), 2) << F.chYears->chart()->axes(Qt::Horizontal).size();
  EXPECT_EQ(Years->at(0), 2);
  EXPECT_EQ(Years->at(1), 1);

  // The last check's answers.
  QMap<QString, qreal> Slices;
  for (QPieSlice* S : F.srOnline->slices())
    Slices[S->label().section(QLatin1Char(':'), 0, 0)] = S->value();
  EXPECT_EQ(Slices, (QMap<QString, qreal>{{QStringLiteral("Отвечали"), 2},
                                          {QStringLiteral("Не отвечали"), 1},
                                          {QStringLiteral("Не проверялись"), 1}}));

  // The lists: one warranty ends within 90 days, one toner is due.
  EXPECT_TRUE(F.laWarranty->text().contains(QStringLiteral("90 дней: 1")));
  EXPECT_TRUE(F.laReplace->text().contains(QStringLiteral("30 дней: 1")));
  EXPECT_EQ(F.grList->Model()->rowCount(), 1);
  EXPECT_EQ(F.taWarranty->FieldByName(QStringLiteral("ID"))->AsInteger(), Made[0]);
  EXPECT_EQ(F.taWarranty->FieldByName(QStringLiteral("Day"))->AsDateTime().date(),
            QDate::currentDate().addDays(10));
  // A row leads to its component: the warranty's, then the toner's.
  auto DoubleClickFirstRow = [&] {
    const QRect Row = F.grList->visualRect(F.grList->Model()->index(0, 1));
    QTest::mouseClick(F.grList->viewport(), Qt::LeftButton, {}, Row.center());
    QTest::mouseDClick(F.grList->viewport(), Qt::LeftButton, {}, Row.center());
  };
  DoubleClickFirstRow();
  QTest::mouseClick(F.laReplace, Qt::LeftButton, {}, QPoint(8, F.laReplace->height() / 2));
  ASSERT_EQ(F.grList->DataSource()->DataSet(), F.taReplace);
  EXPECT_EQ(F.taReplace->FieldByName(QStringLiteral("ID"))->AsInteger(), NewToner);
  DoubleClickFirstRow();
  EXPECT_EQ(Navigator->Jumps, (QStringList{QStringLiteral("place H %1").arg(Made[0]),
                                           QStringLiteral("place M %1").arg(NewToner)}));

  // A department's bar opens it; a year's bar lists its equipment; a slice
  // opens the network tab at its first computer.
  Navigator->Jumps.clear();
  ClickAt(F.chKinds, QPointF(0.5, 1), F.srKinds);
  EXPECT_EQ(Navigator->Jumps, QStringList{QStringLiteral("place D %1").arg(It)});
  ClickAt(F.chYears, QPointF(0, 1), F.srYears);
  EXPECT_EQ(F.grList->DataSource()->DataSet(), F.taYear);
  EXPECT_TRUE(F.laList->text().contains(QStringLiteral("2021")));
  EXPECT_EQ(F.taYear->RecordCount(), 2);
  Navigator->Jumps.clear();
  QPieSlice* Answered = F.srOnline->slices().front();
  const QRectF Plot = F.chOnline->chart()->plotArea();
  const qreal Angle = qDegreesToRadians(Answered->startAngle() + Answered->angleSpan() / 2);
  const qreal Radius = std::min(Plot.width(), Plot.height()) * F.srOnline->pieSize() / 4;
  const QPointF At = Plot.center() + QPointF(Radius * std::sin(Angle), -Radius * std::cos(Angle));
  QTest::mouseClick(F.chOnline->viewport(), Qt::LeftButton, {}, F.chOnline->mapFromScene(At));
  EXPECT_EQ(Navigator->Jumps, QStringList{QStringLiteral("net device %1").arg(AccountsPc)});

  for (const TMessage& M : Messages)
    ADD_FAILURE() << M.Text.toStdString();
  F.acPrint->trigger();
  ASSERT_FALSE(Opened.isEmpty());
  EXPECT_TRUE(Opened.last().endsWith(QStringLiteral("summary")));
}

} // namespace
