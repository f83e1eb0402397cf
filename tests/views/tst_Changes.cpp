// The consumables tab.
#include "DBGrid.h"
#include "DataSet.h"
#include "DemoData.h"
#include "PlacementFixture.h"
#include "fmChangeList.h"

#include <QAction>
#include <QStyleOptionViewItem>

using ConsumablesTab = TPlacementTest;
VX_INSTANTIATE_ENGINES(ConsumablesTab);

// The cases sit on both sides of each limit. With today at 15 December 2026, 14 December gives
// red, today itself and 13 January (29 days on) give dark green, and 14 January (30 days on) gives
// no colour.
TEST(ConsumablesColour, OverdueIsRedDueWithinThirtyDaysGreen) {
  const QDate Today(2026, 12, 15);
  struct TCase {
    QDate Next;
    // A default QColor is invalid, so the last two cases expect no colour at all rather than
    // black. An unknown date, passed as a null QDate, is treated like one far ahead.
    QColor Colour;
  } Cases[] = {{Today.addDays(-1), QColor(Qt::red)},
               {Today, QColor(Qt::darkGreen)},
               {Today.addDays(29), QColor(Qt::darkGreen)},
               {Today.addDays(30), QColor()},
               {QDate(), QColor()}};
  for (const TCase& C : Cases)
    EXPECT_EQ(TChangeListFM::NextColor(C.Next, Today), C.Colour) << C.Next.toString().toStdString();
}

// Both toners sit in one printer but are different models, so the upper list has two rows and the
// lower one shows the single place of the current model.
TEST_P(ConsumablesTab, PlacesFollowTheConsumableAndRefreshSurvivesAVanishedOne) {
  const int Printer = Kind(QStringLiteral("Принтер"));
  const int Toner = Kind(QStringLiteral("Картридж"), "M");
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")),
                       Printer, QStringLiteral("P1"));
  const int First = Component(V, Toner, QStringLiteral("CF259A"));
  const int Second = Component(V, Toner, QStringLiteral("TK-1170"));
  // There is no WHERE, so both consumables get the same date, 400 days back.
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplDateSet" = ?)"),
              {QDate::currentDate().addDays(-400).startOfDay()});
  Form();
  TChangeListFM F;
  ASSERT_EQ(F.taModel->RecordCount(), 2);
  EXPECT_EQ(F.taDevice->RecordCount(), 1);
  EXPECT_TRUE(F.acGoDevice->isEnabled());
  // The grid paints a forecast through its cell hook: none known here.
  QStyleOptionViewItem Option;
  // The hook changes the option in place, so the colour has to be copied before the call.
  const QColor Before = Option.palette.color(QPalette::Text);
  F.grDevice->OnCellStyle(0, 3, Option);
  EXPECT_EQ(Option.palette.color(QPalette::Text), Before);

  // The cursor must stand on the row about to be deleted, otherwise the refresh would simply find
  // its old record again.
  F.taModel->Last();
  // The last consumable in the list (the later model) goes out of use.
  Db->Execute(QStringLiteral(R"(DELETE FROM "CompleteSet" WHERE "IdComponent" = ?)"), {Second});
  F.acRefreshDoc->trigger();
  EXPECT_EQ(F.taModel->RecordCount(), 1);
  EXPECT_EQ(F.taModel->RecNo(), 1) << "the vanished one leaves the first current";

  F.acGoDevice->trigger();
  // The jump names the consumable, kind M, yet the placement tab ends up on V, the device that
  // holds it.
  EXPECT_EQ(Navigator->Jumps, QStringList{QStringLiteral("place M %1").arg(First)});
  EXPECT_EQ(SelectedKind(), QStringLiteral("V"));
  EXPECT_EQ(SelectedId(), V);
}

// On the demo organisation the printers' cartridges have been replaced
// before: the tab forecasts their next replacement, shown in "Прогн.".
TEST_P(ConsumablesTab, TheDemoOrganisationHasForecasts) {
  DemoData::Fill(*Db);
  Form();
  TChangeListFM F;
  F.show();
  ASSERT_GT(F.taModel->RecordCount(), 0);
  int Shown = 0, Rows = 0;
  for (int Model = 0; Model < F.grModel->model()->rowCount(); ++Model) {
    // Moving the grid's current row also moves taModel and refills grDevice, and the lines below
    // read both.
    F.grModel->setCurrentIndex(F.grModel->model()->index(Model, 0)); // as a click does
    if (!F.taModel->FieldByName(QStringLiteral("Name"))->AsString().contains(QStringLiteral("Картридж")))
      continue; // only the cartridges have been replaced before
    const QAbstractItemModel* Places = F.grDevice->model();
    // The column is looked up by its title, and -1 means it was not found.
    int Forecast = -1;
    for (int C = 0; C < Places->columnCount(); ++C)
      if (Places->headerData(C, Qt::Horizontal).toString() == QStringLiteral("Прогн.")) Forecast = C;
    ASSERT_GE(Forecast, 0);
    // Rows grows together with R but is not reset, so it counts the places of all the cartridge
    // models.
    for (int R = 0; R < Places->rowCount(); ++R, ++Rows)
      Shown += Places->index(R, Forecast).data().toString().isEmpty() ? 0 : 1;
  }
  // Without this check, zero places would make the comparison below pass as 0 == 0.
  EXPECT_GT(Rows, 0);
  EXPECT_EQ(Shown, Rows) << "every cartridge's place has its forecast";
}
