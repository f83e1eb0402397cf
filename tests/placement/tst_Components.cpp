// The components of a device: the list's toolbar, the component editor and
// the moves, driven through the dialogs.
#include "DBControls.h"
#include "DBGrid.h"
#include "PlacementFixture.h"
#include "dgCompleteSetEdit.h"
#include "dgDeviceEdit.h"
#include "dgElementMove.h"
#include "dgKindList.h"
#include "dgModelFind.h"
#include "dmLookUpData.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <functional>

using Components = TPlacementTest;
VX_INSTANTIATE_ENGINES(Components);

namespace {

// The texts in the order the box lists them, so tests compare order as well as content.
QStringList Offered(TDBLookupComboBox* Box) {
  QStringList R;
  for (int I = 0; I < Box->count(); ++I)
    R.append(Box->itemText(I));
  return R;
}

} // namespace

// The device starts with one program and no consumable, so the shown class tells which rows an
// action worked on.
TEST_P(Components, TheToolbarAddsInTheShownClassEditsInTheRowsClassAndDisables) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Toner = Kind(QStringLiteral("Картридж"), "M");
  Kind(QStringLiteral("Барабан"), "M");
  const int Os = Kind(QStringLiteral("ОС"), "S");
  const int V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")), Pc,
                       QStringLiteral("ПК"));
  Model(Toner, QStringLiteral("CF259A"));
  Component(V, Os, QStringLiteral("Astra"));
  Select(QStringLiteral("V"), V);
  TLayoutMainFM* F = Form();
  // Shows the consumables first, since a new component takes its kinds from the class on show.
  F->frSet->acSetM->trigger();
  QStringList Kinds;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TCompleteSetEditDG*>(W);
      Kinds = Offered(D->lcKind);
      D->lcKind->SetKeyValue(Toner);
      D->lcModel->setCurrentIndex(0);
      // Setting the index from code does not emit activated, so the signal is sent by hand for the
      // editor to take the model.
      D->lcModel->activated(0);
      D->btSave->click();
    });
    F->frSet->acSetInset->trigger();
  }
  EXPECT_EQ(Kinds, (QStringList{QStringLiteral("Картридж"), QStringLiteral("Барабан")}));
  EXPECT_EQ(F->frSet->FSetType, QStringLiteral("M")) << "still the consumables";
  ASSERT_EQ(F->frSet->taSet->RecordCount(), 1);
  EXPECT_EQ(F->frSet->taSet->FieldByName(QStringLiteral("Model"))->AsString(),
            QStringLiteral("CF259A"));
  // The clone needs no dialog: with one row it gives two at once.
  F->frSet->acSetClone->trigger();
  EXPECT_EQ(F->frSet->taSet->RecordCount(), 2) << "the copy is listed";

  // The software row is edited with the software kinds, whatever is shown.
  F->frSet->acSetS->trigger();
  // setChecked does not emit triggered, so the list keeps the software row while the consumables
  // button looks pressed. The editor must then go by the row, not by the button.
  F->frSet->acSetM->setChecked(true);
  {
    TNextModal Helper([&](QWidget* W) {
      Kinds = Offered(static_cast<TCompleteSetEditDG*>(W)->lcKind);
      static_cast<TCompleteSetEditDG*>(W)->btCancel->click();
    });
    F->frSet->acSetEdit->trigger();
  }
  EXPECT_EQ(Kinds, QStringList{QStringLiteral("ОС")});

  // Deleting the last row leaves nothing to clone, edit, delete or move.
  EXPECT_TRUE(F->frSet->acSetDelete->isEnabled());
  // Answer is true by default, so the confirmation is accepted and the only software row goes.
  F->frSet->acSetDelete->trigger();
  ASSERT_FALSE(Messages.isEmpty());
  EXPECT_EQ(Messages.last().Text, QStringLiteral("Вы действительно хотите удалить \r\"Astra\"?"));
  EXPECT_EQ(F->frSet->taSet->RecordCount(), 0);
  for (QAction* A :
       {F->frSet->acSetClone, F->frSet->acSetEdit, F->frSet->acSetDelete, F->frSet->acSetMove})
    EXPECT_FALSE(A->isEnabled()) << A->objectName().toStdString();
  EXPECT_TRUE(F->frSet->acSetInset->isEnabled());
}

// The component toolbar's rules follow the list as the user changes it: a
// class switched to rows or to none, and the current row (its document).
TEST_P(Components, TheToolbarRulesFollowTheListsRowsAndItsCurrentRow) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Os = Kind(QStringLiteral("ОС"), "S");
  const int V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")), Pc,
                       QStringLiteral("ПК"));
  // Only the first of the two programs gets a document, so moving between the rows must switch the
  // jump to it on and off.
  const int First = Component(V, Os, QStringLiteral("Astra"));
  Component(V, Os, QStringLiteral("Office"));
  const int Doc = Add("Document", "IdDocument", {"DocKind"}, {"N"});
  Db->Execute(
      QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ? WHERE "IdComponent" = ?)"),
      {Doc, First});
  Select(QStringLiteral("V"), V);
  TLayoutMainFM* F = Form();
  auto Click = [&](QAction* A) {
    QTest::mouseClick(F->frSet->tbSet->widgetForAction(A), Qt::LeftButton);
    QCoreApplication::processEvents(); // the rules follow when the program is idle
  };
  const QList<QAction*> RowActions{F->frSet->acSetClone, F->frSet->acSetEdit, F->frSet->acSetDelete,
                                   F->frSet->acSetMove, F->frSet->acGoModel};
  // Icons alone on the buttons, their words in the tooltips.
  EXPECT_EQ(F->frSet->tbSet->toolButtonStyle(), Qt::ToolButtonIconOnly);
  for (QAction* A : F->frSet->tbSet->actions()) {
    // Left out are separators, actions without a widget on the bar and those without an icon,
    // since only an icon button needs its words in a tooltip.
    if (A->isSeparator() || !F->frSet->tbSet->widgetForAction(A) || A->icon().isNull()) continue;
    EXPECT_FALSE(A->toolTip().isEmpty()) << A->objectName().toStdString();
  }
  // The list opens on hardware while the device holds only programs, which gives the empty state
  // to start from.
  ASSERT_EQ(F->frSet->taSet->RecordCount(), 0) << "the device has no hardware";
  for (QAction* A : RowActions)
    EXPECT_FALSE(A->isEnabled()) << A->objectName().toStdString();
  Click(F->frSet->acSetS);
  ASSERT_EQ(F->frSet->taSet->RecordCount(), 2);
  for (QAction* A : RowActions)
    EXPECT_TRUE(A->isEnabled()) << A->objectName().toStdString() << " after the switch to S";
  // The document's jump follows the row the user stands on.
  auto Row = [&](const QString& Model) {
    // Searches every cell, as the model's column is not fixed here. The first row with a cell that
    // begins with the text wins; none gives -1, for which the grid has no cell to click.
    const QAbstractItemModel* M = F->frSet->grSet->model();
    for (int R = 0; R < M->rowCount(); ++R)
      for (int C = 0; C < M->columnCount(); ++C)
        if (M->index(R, C).data().toString().startsWith(Model)) return R;
    return -1;
  };
  // Astra comes twice so that the jump is seen to switch off and then on again.
  for (const auto& [Model, HasDocument] :
       {std::pair{QStringLiteral("Astra"), true}, std::pair{QStringLiteral("Office"), false},
        std::pair{QStringLiteral("Astra"), true}}) {
    const QRect Cell = F->frSet->grSet->visualRect(F->frSet->grSet->model()->index(Row(Model), 0));
    // Item views take mouse input in their viewport, and visualRect is in its coordinates, so the
    // centre of the cell can be used as it is.
    QTest::mouseClick(F->frSet->grSet->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(F->frSet->acGoDocument->isEnabled(), HasDocument) << Model.toStdString();
  }
  // A double click edits the row.
  bool Edited = false;
  {
    TNextModal Helper([&](QWidget* W) {
      Edited = true;
      static_cast<TCompleteSetEditDG*>(W)->btCancel->click();
    });
    const QRect Cell = F->frSet->grSet->visualRect(
        F->frSet->grSet->model()->index(Row(QStringLiteral("Astra")), 0));
    QTest::mouseDClick(F->frSet->grSet->viewport(), Qt::LeftButton, Qt::NoModifier, Cell.center());
  }
  EXPECT_TRUE(Edited);
  Click(F->frSet->acSetH);
  EXPECT_EQ(F->frSet->taSet->RecordCount(), 0);
  for (QAction* A : RowActions)
    EXPECT_FALSE(A->isEnabled()) << A->objectName().toStdString() << " after the switch back";
  EXPECT_FALSE(F->frSet->acGoDocument->isEnabled());
}

// The grid's keys: Enter edits, Insert adds, Delete deletes — what its
// toolbar does.
TEST_P(Components, TheGridsKeysRunItsToolbar) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Os = Kind(QStringLiteral("ОС"), "S");
  const int V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")), Pc,
                       QStringLiteral("ПК"));
  Component(V, Os, QStringLiteral("Astra"));
  Select(QStringLiteral("V"), V);
  TLayoutMainFM* F = Form();
  QTest::mouseClick(F->frSet->tbSet->widgetForAction(F->frSet->acSetS), Qt::LeftButton);
  QCoreApplication::processEvents();
  ASSERT_EQ(F->frSet->taSet->RecordCount(), 1);
  F->frSet->grSet->setFocus();
  // Both keys open the same editor, so What tells in a failure which of them did not.
  for (const auto& [Key, What] :
       {std::pair{Qt::Key_Return, "edit"}, std::pair{Qt::Key_Insert, "add"}}) {
    bool Opened = false;
    TNextModal Helper([&](QWidget* W) {
      Opened = true;
      static_cast<TCompleteSetEditDG*>(W)->btCancel->click();
    });
    QTest::keyClick(F->frSet->grSet, Key);
    EXPECT_TRUE(Opened) << What;
  }
  Messages.clear();
  // Declining shows that the key asks first and that the row survives a refusal.
  Answer = false;
  QTest::keyClick(F->frSet->grSet, Qt::Key_Delete);
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Вы действительно хотите удалить")));
  EXPECT_EQ(F->frSet->taSet->RecordCount(), 1) << "declined";
}

TEST_P(Components, TheKindCatalogueOpensAtTheRowOnlyFromTheList) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int Ssd = Kind(QStringLiteral("SSD"), "H");
  const int V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")), Pc,
                       QStringLiteral("ПК"));
  Component(V, Ssd, QStringLiteral("870 EVO"));
  Select(QStringLiteral("V"), V);
  TLayoutMainFM* F = Form();
  QList<int> Opened;
  auto Open = [&] {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TKindListDG*>(W);
      // Notes the kind the catalogue stands on, then moves it to row 0. The next opening therefore
      // starts from a known place that differs from the SSD row.
      Opened.append(L->taKind->FieldByName(QStringLiteral("IdKind"))->AsInteger());
      L->grList->Model()->SetCurrentRow(0);
      L->btExit->click();
    });
    F->frSet->acChainKind->trigger();
  };
  // A widget has the focus only in the active window, and the action behaves by where the focus
  // is, so the assertion below guards the rest of the test.
  QApplication::setActiveWindow(F->window());
  F->frSet->grSet->setFocus();
  ASSERT_TRUE(F->frSet->grSet->hasFocus());
  Open();
  EXPECT_EQ(Opened.last(), Ssd) << "the current row's kind";
  // The same action with the focus in the tree ignores the component and shows row 0, ОЗУ, as the
  // first opening left it.
  F->tvPlace->setFocus();
  Open();
  EXPECT_EQ(Opened.last(), Ram) << "where the catalogue was left";
}

// The component editor over a small register: a computer, two kinds of
// programs (an operating system with its note) and a consumable kind.
class ComponentEditor : public TPlacementTest {
protected:
  void SetUp() override {
    TPlacementTest::SetUp();
    const int Pc = Kind(QStringLiteral("ПК"));
    Os = Kind(QStringLiteral("ОС"), "S");
    Office = Kind(QStringLiteral("Офис"), "S");
    // Added by hand rather than with Model, because this row needs a value for the note.
    Add("Model", "IdModel", {"ModlKind", "ModlName", "ModlParametersValue"},
        {Os, QStringLiteral("Astra"), QStringLiteral("релиз 1.7")});
    Model(Office, QStringLiteral("Р7"));
    Model(Kind(QStringLiteral("Картридж"), "M"), QStringLiteral("CF259A"));
    Doc = Add("Document", "IdDocument", {"DocKind"}, {"N"});
    V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")), Pc,
               QStringLiteral("ПК"));
    Form();
  }

  /// Opens the editor of a program component (Part -1: a new one of V) and
  /// lets Act work in it; the editor's result.
  bool Edit(int Part, const std::function<void(TCompleteSetEditDG*)>& Act) {
    TNextModal Helper([&](QWidget* W) { Act(static_cast<TCompleteSetEditDG*>(W)); });
    // A new component needs the device it goes into; an existing one is found by its id alone, so
    // the device is then -1.
    return TCompleteSetEditDG::Run(Part, Part == -1 ? V : -1, QStringLiteral("S"));
  }

  /// Picks the first model of the kind as the user would.
  static void PickModel(TCompleteSetEditDG* D, int Kind) {
    // The kind must go first, because a change of kind clears the model chosen before.
    D->lcKind->SetKeyValue(Kind);
    D->lcModel->setCurrentIndex(0);
    D->lcModel->activated(0);
  }

  static void Type(QLineEdit* Edit, const QString& Text) {
    // setText does not emit textEdited, which Qt keeps for the user's own typing, so it is sent by
    // hand.
    Edit->setText(Text);
    Edit->textEdited(Text);
  }

  int Os = 0, Office = 0, Doc = 0, V = 0;
};
VX_INSTANTIATE_ENGINES(ComponentEditor);

TEST_P(ComponentEditor, ANewComponentStandsAtItsDeviceNowAmongItsClassesKinds) {
  QStringList Kinds;
  QVariant Device;
  QDateTime Installed;
  // Starts with a text so that an empty result proves the field was read.
  QString NoWords = QStringLiteral("x");
  // One second early, so a time stored without fractions still passes: opened at 10:00:00.7 and
  // kept as 10:00:00, it is compared with 09:59:59.7.
  const QDateTime Before = QDateTime::currentDateTime().addSecs(-1);
  EXPECT_FALSE(Edit(-1, [&](TCompleteSetEditDG* D) {
    Kinds = Offered(D->lcKind);
    Device = D->taData->FieldByName(QStringLiteral("CmplIdDevice"))->Value();
    Installed = D->taData->FieldByName(QStringLiteral("CmplDateSet"))->AsDateTime();
    NoWords = D->edDateManText->text();
    D->btCancel->click();
  }));
  EXPECT_EQ(Kinds, (QStringList{QStringLiteral("ОС"), QStringLiteral("Офис")}));
  EXPECT_EQ(Device.toInt(), V);
  EXPECT_GE(Installed, Before);
  EXPECT_LE(Installed, QDateTime::currentDateTime());
  EXPECT_EQ(NoWords, QString()) << "an empty date shows nothing";
}

TEST_P(ComponentEditor, AModelShowsItsNoteAndAnotherKindClearsIt) {
  QString Note, NoteAfter, ModelAfter = QStringLiteral("x");
  Edit(-1, [&](TCompleteSetEditDG* D) {
    PickModel(D, Os);
    Note = D->edModelNote->text();
    // No model is chosen after this, so both the old model and its note have to go by the change
    // of kind alone.
    D->lcKind->SetKeyValue(Office); // Astra is no office program
    ModelAfter = D->lcModel->currentText();
    NoteAfter = D->edModelNote->text();
    D->btCancel->click();
  });
  EXPECT_EQ(Note, QStringLiteral("релиз 1.7"));
  EXPECT_EQ(ModelAfter, QString());
  EXPECT_EQ(NoteAfter, QString());
}

TEST_P(ComponentEditor, WhatIsTypedIsSavedAndTheClearedDocumentIsNull) {
  QString Words;
  EXPECT_TRUE(Edit(-1, [&](TCompleteSetEditDG* D) {
    PickModel(D, Os);
    // The words give month and year only, so 15 March becomes "март 2010 года".
    D->edDateMan->SetValue(QDate(2010, 3, 15));
    Words = D->edDateManText->text();
    D->lcDoc->SetKeyValue(Doc);
    Type(D->dbeSpecPos, QStringLiteral("3"));
    Type(D->dbeSpecPrice, QStringLiteral("1500"));
    // Clears the document with its position but leaves the price typed just before.
    D->btClear->click();
    Type(D->edNumberMan, QStringLiteral("SN1"));
    // Typing and erasing leaves an empty text, which has to be stored as Null and not as an empty
    // string.
    Type(D->edNumberMan, QString());
    D->btSave->click();
  }));
  EXPECT_EQ(Words, QStringLiteral("март 2010 года"));
  // The device had no components, so the table holds just the row saved here and the query needs
  // no condition.
  QSqlQuery Q = Db->Execute(QStringLiteral(R"(SELECT "DocumentId", "DocumentPosition", "Price",
      "NumberManufact", "ModelKind" FROM "CompleteSet")"));
  ASSERT_TRUE(Q.next());
  EXPECT_TRUE(Q.value(0).isNull()) << "cleared";
  EXPECT_TRUE(Q.value(1).isNull());
  EXPECT_EQ(Q.value(2).toDouble(), 1500) << "the price stays";
  EXPECT_TRUE(Q.value(3).isNull()) << "an erased serial number is Null";
  EXPECT_EQ(Q.value(4).toInt(), Os);
}

TEST_P(ComponentEditor, AModelFoundBySearchSwitchesTheKindBoxToItsClass) {
  ASSERT_TRUE(Edit(-1, [&](TCompleteSetEditDG* D) {
    PickModel(D, Os);
    D->btSave->click();
  }));
  // The editor's data set still stands on the component just saved, which gives its id for the
  // second opening.
  const int Part = TCompleteSetEditDG::Instance()
                       ->taData->FieldByName(QStringLiteral("IdComponent"))
                       ->AsInteger();
  QStringList Kinds;
  QString Found;
  Edit(Part, [&](TCompleteSetEditDG* D) {
    // Set up inside the outer handler, when the editor is already open, so the next dialog it
    // catches is the search.
    TNextModal Find([&](QWidget* S) {
      auto* Search = static_cast<TModelFindDG*>(S);
      // Part of a name is enough: CF259 finds CF259A.
      Search->edFind->setEditText(QStringLiteral("CF259"));
      Search->btBack->click();
    });
    D->sbFindModel->click();
    Kinds = Offered(D->lcKind);
    Found = D->lcModel->currentText();
    D->btCancel->click();
  });
  // The editor was opened for programs, yet the found model is a consumable, so the box now holds
  // the kinds of class M, here just one.
  EXPECT_EQ(Kinds, QStringList{QStringLiteral("Картридж")});
  EXPECT_EQ(Found, QStringLiteral("CF259A"));
}

TEST_P(Components, MovesAreListedAndAMovedComponentLeavesTheList) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int Wp = Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место"));
  const int V1 = Device(Wp, Pc, QStringLiteral("ПК-1"));
  const int V2 = Device(Wp, Pc, QStringLiteral("ПК-2"));
  const int Part = Component(V1, Ram, QStringLiteral("DDR4"));
  // A new component already has one line of history; giving it a fixed time makes the display
  // predictable. The seconds, 31, are not shown.
  Db->Execute(QStringLiteral(R"(UPDATE "ComponentMove" SET "Moving" = ? WHERE "IdComponent" = ?)"),
              {QDateTime(QDate(2011, 3, 5), QTime(14, 7, 31)), Part});
  Select(QStringLiteral("V"), V1);
  TLayoutMainFM* F = Form();
  QString Shown;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TElementMoveListDG*>(W);
      Shown = L->taMove->FieldByName(QStringLiteral("Moving"))->DisplayText();
      L->btExit->click();
    });
    EXPECT_FALSE(TElementMoveListDG::Run(Part)) << "no move added";
  }
  EXPECT_EQ(Shown, QStringLiteral("05.03.2011 14:07"));

  QString Current;
  bool Savable = true;
  {
    TNextModal Helper([&](QWidget* W) {
      auto* L = static_cast<TElementMoveListDG*>(W);
      TNextModal Editor([&](QWidget* E) {
        auto* D = static_cast<TElementMoveEditDG*>(E);
        Current = D->lcDevice->currentText();
        // Choosing the present device is no move, so saving must be off; picking V2 then turns it
        // on.
        D->lcDevice->SetKeyValue(V1); // where it stands: no change
        Savable = D->btSave->isEnabled();
        D->lcDevice->SetKeyValue(V2);
        D->btSave->click();
      });
      L->btInsert->click();
      // The line from the component's creation and the new move.
      EXPECT_EQ(L->taMove->RecordCount(), 2);
      L->btExit->click();
    });
    F->frSet->acSetMove->trigger();
  }
  EXPECT_EQ(Current, QStringLiteral("ПК ПК-1 — Место"));
  EXPECT_FALSE(Savable);
  // The test does not refresh the list itself, so an empty list shows that the action reads it
  // again after the dialog.
  EXPECT_EQ(F->frSet->taSet->RecordCount(), 0) << "the component left this device";
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "CmplIdDevice" FROM "CompleteSet")")).toInt(), V2);
}

TEST_P(Components, AFailedSaveChangesNothingAndAddsNoHistory) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")), Pc,
                       QStringLiteral("ПК"));
  const int Part = Component(V, Ram, QStringLiteral("DDR4"));
  const int Doc = Add("Document", "IdDocument", {"DocKind"}, {"N"});
  Form();
  const QString History =
      QStringLiteral(R"(SELECT COUNT(*) FROM "ComponentMove" WHERE "IdComponent" = ?)");
  // Counted beforehand, since the component's creation already wrote history.
  const int Rows = Value(History, {Part}).toInt();
  TNextModal Helper([&](QWidget* W) {
    auto* D = static_cast<TCompleteSetEditDG*>(W);
    D->lcDoc->SetKeyValue(Doc);
    // Another user deletes the document meanwhile.
    Db->Execute(QStringLiteral(R"(DELETE FROM "Document" WHERE "IdDocument" = ?)"), {Doc});
    // The chosen document no longer exists, so the database refuses the row and the save fails.
    D->btSave->click();
    EXPECT_TRUE(D->isVisible()) << "the editor stays open with what was chosen";
    // Run returns only when the editor is closed, so after the failed save the test has to cancel.
    D->btCancel->click();
  });
  EXPECT_FALSE(TCompleteSetEditDG::Run(Part, -1, QStringLiteral("H")));
  EXPECT_TRUE(Value(QStringLiteral(R"(SELECT "DocumentId" FROM "CompleteSet")")).isNull());
  EXPECT_EQ(Value(History, {Part}).toInt(), Rows);
  ASSERT_FALSE(Messages.isEmpty());
  // Two wordings of the same foreign key error are looked for, because the engines phrase it
  // differently.
  EXPECT_FALSE(Messages[0].Text.contains(QStringLiteral("FOREIGN KEY")) ||
               Messages[0].Text.contains(QStringLiteral("violates")))
      << "the engine's words go to the log: " << Messages[0].Text.toStdString();
}

TEST_P(Components, TheMoveEditorFindsADeviceOfAnotherDepartment) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int V = Device(Workplace(Department(QStringLiteral("Отдел")), QStringLiteral("Место")), Pc,
                       QStringLiteral("ПК-1"));
  // Stands under a different department than the component, so the search has to look beyond the
  // component's own department.
  const int Far = Device(Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Стеллаж")),
                         Pc, QStringLiteral("Резерв"));
  const int Part = Component(V, Ram, QStringLiteral("DDR4"));
  Form();
  QString Shown;
  TNextModal Helper([&](QWidget* W) {
    auto* D = static_cast<TElementMoveEditDG*>(W);
    TNextModal Find([&](QWidget* S) {
      auto* Search = static_cast<TDeviceFindDG*>(S);
      Search->edFind->setEditText(QStringLiteral("Резерв"));
      Search->btBack->click();
    });
    D->btFind->click();
    Shown = D->lcDevice->currentText();
    D->btSave->click();
  });
  // Opened straight on the component, without the list of moves in between; true means a move was
  // saved.
  EXPECT_TRUE(TElementMoveEditDG::Run(Part));
  EXPECT_EQ(Shown, QStringLiteral("ПК Резерв — Стеллаж"));
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "CmplIdDevice" FROM "CompleteSet")")).toInt(), Far);
}
