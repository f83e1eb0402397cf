// A node's history through the placement tab: the editor's "История" and
// the tree's menu show the same changes, newest first, in the history dialog.
#include "DBControls.h"
#include "DBGrid.h"
#include "PlacementFixture.h"
#include "dgDeleted.h"
#include "dgDeviceEdit.h"
#include "dgFirmList.h"
#include "dgHistory.h"
#include "frComponentList.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

using PlacementHistory = TPlacementTest;
VX_INSTANTIATE_ENGINES(PlacementHistory);

namespace {

// The rows of the history dialog as "Действие:Поле:Было>Стало".
QStringList Shown(QWidget* Dialog) {
  auto* H = qobject_cast<THistoryDG*>(Dialog);
  // Throws because the ASSERT macros of GoogleTest can be used only in functions returning void,
  // and this one returns the rows.
  if (!H) throw EMissingChild("not the history dialog");
  QStringList R;
  // Keeps the order of the dataset, so comparing the whole list also checks that the newest change
  // comes first.
  for (H->taHistory->First(); !H->taHistory->Eof(); H->taHistory->Next())
    R << H->taHistory->FieldByName(QStringLiteral("Action"))->AsString() + u':' +
             H->taHistory->FieldByName(QStringLiteral("Field"))->AsString() + u':' +
             H->taHistory->FieldByName(QStringLiteral("Old"))->AsString() + u'>' +
             H->taHistory->FieldByName(QStringLiteral("New"))->AsString();
  return R;
}

} // namespace

// Makes one change through the editor, then opens the history by two ways and expects the same
// rows from both.
TEST_P(PlacementHistory, TheEditorAndTheTreesMenuShowTheDevicesChanges) {
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Place = Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир"));
  const int Device = this->Device(Place, Pc, QStringLiteral("HP ProDesk"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("V"), Device);
  // A change typed in the editor and saved ...
  {
    TNextModal Helper([&](QWidget* Dialog) {
      auto* E = static_cast<TDeviceEditDG*>(Dialog);
      EXPECT_TRUE(E->btHistory->isVisible() && E->btHistory->isEnabled());
      E->edName->setFocus();
      // The old name is selected so that typing replaces it; otherwise the new text would be mixed
      // with "HP ProDesk".
      E->edName->selectAll();
      TypeText(E->edName, QStringLiteral("HP EliteDesk"));
      E->btSave->click();
    });
    F->acEdit->trigger();
  }
  // One row for the edit, then one for each field filled when the device was added, with nothing
  // before the ">" as there was no old value. The workplace and the kind appear by name, not by
  // the id the device row stores.
  const QStringList Expected{QStringLiteral("Изменено:Наименование:HP ProDesk>HP EliteDesk"),
                             QStringLiteral("Добавлено:Рабочее место:>Бухгалтерия › Кассир"),
                             QStringLiteral("Добавлено:Тип:>Системный блок"),
                             QStringLiteral("Добавлено:Наименование:>HP ProDesk"),
                             QStringLiteral("Добавлено:Используется:>1")};
  // ... is in the history the editor opens ...
  QStringList FromEditor;
  {
    TNextModal Editor([&](QWidget* Dialog) {
      auto* E = static_cast<TDeviceEditDG*>(Dialog);
      // The history opens over the editor, so its handler is set up inside the editor's. It closes
      // the history first, which lets the click on btHistory return and the editor be cancelled.
      TNextModal History([&](QWidget* H) {
        FromEditor = Shown(H);
        H->close();
      });
      E->btHistory->click();
      E->btCancel->click();
    });
    F->acEdit->trigger();
  }
  EXPECT_EQ(FromEditor, Expected) << FromEditor.join(QLatin1Char('\n')).toStdString();
  // ... and in the one of the tree's menu, titled by the node.
  QStringList FromTree;
  QString Title;
  {
    TNextModal History([&](QWidget* H) {
      FromTree = Shown(H);
      Title = H->windowTitle();
      H->close();
    });
    // The menu is opened to see the action enabled for the selected device, then closed before the
    // action brings up its modal dialog.
    Q_EMIT F->tvPlace->customContextMenuRequested(QPoint(1, 1));
    ASSERT_TRUE(F->pmTree->isVisible());
    EXPECT_TRUE(F->acHistory->isEnabled());
    F->pmTree->close();
    F->acHistory->trigger();
  }
  EXPECT_EQ(FromTree, Expected);
  // The title carries the name as it is after the edit, preceded by the short name of the kind,
  // while the rows above give the kind's full name.
  EXPECT_EQ(Title, QStringLiteral("История: ПК HP EliteDesk"));
  EXPECT_TRUE(Messages.isEmpty());
}

// A device deleted through the tree comes back through "Удалённые" on the
// tree's menu; once its workplace is gone too, the user chooses a new one.
TEST_P(PlacementHistory, ADeletedDeviceComesBackThroughTheDeletedList) {
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Dept = Department(QStringLiteral("Бухгалтерия"));
  const int Old = Workplace(Dept, QStringLiteral("Кассир"));
  const int New = Workplace(Dept, QStringLiteral("Главный бухгалтер"));
  const int Device = this->Device(Old, Pc, QStringLiteral("HP ProDesk"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("V"), Device);
  // The order matters: the device goes first and its workplace second, so the device's old place
  // no longer exists when it is restored.
  F->acDelete->trigger();
  Select(QStringLiteral("W"), Old);
  F->acDelete->trigger();
  // Stops here if the device is still in the tree, since restoring it would then prove nothing.
  ASSERT_EQ(F->FTree->Find(QStringLiteral("V"), Device), -1);
  QStringList Listed;
  {
    TNextModal List([&](QWidget* Dialog) {
      auto* D = qobject_cast<TDeletedDG*>(Dialog);
      if (!D) throw EMissingChild("not the deleted list");
      for (D->taDeleted->First(); !D->taDeleted->Eof(); D->taDeleted->Next())
        Listed << D->taDeleted->FieldByName(QStringLiteral("TrsObject"))->AsString();
      // The device, newest but one: its workplace went after it.
      D->taDeleted->First();
      // The list runs from the newest deletion, so the first row is the workplace and one step
      // further is the device. btRestore acts on this current row.
      D->taDeleted->Next();
      // Restoring asks for a place only because the old one is gone. The handler must exist before
      // btRestore is clicked, as that click opens the choice.
      TNextModal Choice([&](QWidget* W) {
        auto* C = qobject_cast<TRestorePlaceDG*>(W);
        if (!C) throw EMissingChild("not the choice of a place");
        EXPECT_FALSE(C->cbNowhere->isVisible()) << "a device stands at a workplace";
        C->edFind->setFocus();
        // Of the two workplaces created only "Главный бухгалтер" contains this text, and its
        // capital letter shows that the search ignores case. The old workplace is deleted and must
        // not be offered.
        TypeText(C->edFind, QStringLiteral("главный"));
        QTest::keyClick(C->edFind, Qt::Key_Return);
        EXPECT_EQ(C->taPlaces->RecordCount(), 1);
        EXPECT_TRUE(C->btOk->isEnabled());
        C->btOk->click();
      });
      D->btRestore->click();
      // A restored object leaves the list at once, so of the two rows only the workplace remains.
      EXPECT_EQ(D->taDeleted->RecordCount(), 1) << "the workplace is left";
      D->close();
    });
    Q_EMIT F->tvPlace->customContextMenuRequested(QPoint(1, 1));
    ASSERT_TRUE(F->pmTree->isVisible());
    F->pmTree->close();
    F->acDeleted->trigger();
  }
  // The entries still give the full path of each object, though the device's workplace has itself
  // been deleted.
  EXPECT_EQ(Listed, (QStringList{QStringLiteral("Бухгалтерия › Кассир"),
                                 QStringLiteral("Бухгалтерия › Кассир › ПК HP ProDesk")}));
  EXPECT_NE(F->FTree->Find(QStringLiteral("V"), Device), -1) << "the tree shows it again";
  // The device must point to the workplace chosen in the dialog, not to the id it had before the
  // deletion.
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "DevcIdWorkplace" FROM "DeviceUnit" WHERE "IdDevice" = ?)"),
            {Device})
          .toInt(),
      New);
  EXPECT_TRUE(Messages.size() == 2) << "the two confirmations of the deletes, no error";
}

// "История" in the grids' menus: a catalogue list's entry and a device's
// component show their own history.
TEST_P(PlacementHistory, TheGridsMenusShowTheHistoryOfTheCurrentRow) {
  const int Firm = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Альфа»")});
  // The name is changed by plain SQL and not through an editor, and the history is still expected
  // to show the change.
  Db->Execute(QStringLiteral(R"(UPDATE "Client" SET "ClntNameFull" = 'ООО «Альфа-М»'
      WHERE "IdClient" = ?)"),
              {Firm});
  const int Ram = Kind(QStringLiteral("Память"), "H");
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Device =
      this->Device(Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир")),
                   Pc, QStringLiteral("HP"));
  Component(Device, Model(Ram, QStringLiteral("DDR4")));
  // Triggers the history action of a grid and packs the result as title, newest row and number of
  // rows. The action is found by its object name among the grid's children, so renaming it breaks
  // this lookup.
  auto History = [](TDBGrid* Grid) {
    QAction* A = Grid->findChild<QAction*>(QStringLiteral("acGridHistory"));
    if (!A) throw EMissingChild("no history in the grid's menu");
    QStringList Rows;
    QString Title;
    TNextModal Dialog([&](QWidget* H) {
      Rows = Shown(H);
      Title = H->windowTitle();
      H->close();
    });
    A->trigger();
    // value(0) gives an empty string when there are no rows, so an empty history fails the
    // comparison instead of reading out of range.
    return Title + u'|' + Rows.value(0) + u'|' + QString::number(Rows.size());
  };
  QString FromFirms;
  {
    // The list is modal as well, so the history is opened from inside its handler, and the list is
    // left only after the history has closed.
    TNextModal List([&](QWidget* W) {
      auto* L = static_cast<TFirmListDG*>(W);
      FromFirms = History(L->grList);
      L->btExit->click();
    });
    // Passing the id opens the list on that firm, which makes it the current row whose history is
    // shown.
    TFirmListDG::Run(Firm, nullptr);
  }
  // Two rows in all: the update on top and the insertion below it.
  EXPECT_EQ(FromFirms, QStringLiteral("История: ООО «Альфа-М»|Изменено:Полное наименование:ООО "
                                      "«Альфа»>ООО «Альфа-М»|2"));
  Form();
  Select(QStringLiteral("V"), Device);
  // The title names the component by its model, and the device it belongs to is shown as "ПК HP",
  // not as an id.
  EXPECT_EQ(History(Form()->frSet->grSet),
            QStringLiteral("История: DDR4|Добавлено:Устройство:>ПК HP|3"));
}
