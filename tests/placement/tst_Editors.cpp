// The department, workplace and device editors and their find dialogs.
#include "DBControls.h"
#include "FieldControl.h"
#include "PlacementFixture.h"
#include "dgBaseEdit.h"
#include "dgDepartmentEdit.h"
#include "dgDeviceEdit.h"
#include "dgWorkplaceEdit.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using PlacementEditors = TPlacementTest;
// Value-parameterised TEST_P bodies run only for a suite that is instantiated. The alias above
// gives the shared fixture a suite name of its own, and this line makes that suite run.
VX_INSTANTIATE_ENGINES(PlacementEditors);

// Tries to make a department its own parent, then clears the parent. The first half must leave the
// stored row as it was, because the second half starts from Sub still standing under Top.
TEST_P(PlacementEditors, ADepartmentUnderItselfIsRefused) {
  const int Top = Department(QStringLiteral("Администрация"));
  const int Sub = Department(QStringLiteral("Приёмная"), Top);
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("D"), Sub);
  QString Shown;
  {
    // The handler has to be in place before the action is triggered. It works the dialog while the
    // trigger is running, and the checks after the block read what it stored through its reference
    // captures.
    TNextModal Helper([&](QWidget* Dialog) {
      auto* E = static_cast<TDepartmentEditDG*>(Dialog);
      // The text is taken before SetKeyValue replaces it, so Shown holds the parent the editor
      // loaded and not the one chosen here.
      Shown = E->cbHight->currentText();
      E->cbHight->SetKeyValue(Sub);
      E->btSave->click();
      EXPECT_TRUE(E->isVisible()) << "refused, the editor stays open";
      // A refused save leaves the editor open, so the handler has to close it by another way for
      // the trigger to return.
      E->btCancel->click();
    });
    F->acEdit->trigger();
  }
  EXPECT_EQ(Shown, QStringLiteral("Администрация"));
  // This is an ASSERT because the next line indexes Messages[0], which must not be reached when
  // the list is empty.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(Messages[0].Text, QStringLiteral("Нельзя назначать вышестояшим это подразделение."));
  // Reads the column straight from the database, so a refusal that showed its message but still
  // wrote the row would fail here.
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "DprtIdHigher" FROM "Department" WHERE "IdDepartment" = ?)"),
            {Sub})
          .toInt(),
      Top);

  // The Delete key makes it a top-level department.
  {
    TNextModal Helper([&](QWidget* Dialog) {
      auto* E = static_cast<TDepartmentEditDG*>(Dialog);
      // sendEvent hands the key press to the combo box directly and returns once it is handled, so
      // the test needs no keyboard focus and the save that follows sees the cleared value.
      QKeyEvent Delete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
      QApplication::sendEvent(E->cbHight, &Delete);
      E->btSave->click();
    });
    F->acEdit->trigger();
  }
  // Checks for NULL itself, since toInt() would give 0 for a NULL and for a stored zero alike.
  EXPECT_TRUE(
      Value(QStringLiteral(R"(SELECT "DprtIdHigher" FROM "Department" WHERE "IdDepartment" = ?)"),
            {Sub})
          .isNull());
  // Find gives a node's position in the tree, and ParentOf answers -1 for a node that has no
  // parent.
  EXPECT_EQ(F->FTree->ParentOf(F->FTree->Find(QStringLiteral("D"), Sub)), -1) << "now at the top";
}

TEST_P(PlacementEditors, ANewDepartmentGoesUnderTheSelectedOne) {
  const int Top = Department(QStringLiteral("Администрация"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("D"), Top);
  QString Shown;
  // Adding starts from the selected node: the editor comes up with Top already chosen as the
  // parent, and the handler types only a name.
  TNextModal Helper([&](QWidget* Dialog) {
    auto* E = static_cast<TDepartmentEditDG*>(Dialog);
    Shown = E->cbHight->currentText();
    TypeText(E->edName, QStringLiteral("Юридический отдел"));
    E->btSave->click();
  });
  F->acAddDprt->trigger();
  EXPECT_EQ(Shown, QStringLiteral("Администрация"));
  // The id of the new department is not known beforehand. The test relies on the tree selecting
  // the node just saved, and SelectedId() then leads to it. Both positions are looked up after the
  // insert, so they refer to the same state of the tree.
  EXPECT_EQ(SelectedKind(), QStringLiteral("D"));
  EXPECT_EQ(SelectedText(), QStringLiteral("Юридический отдел"));
  EXPECT_EQ(F->FTree->ParentOf(F->FTree->Find(QStringLiteral("D"), SelectedId())),
            F->FTree->Find(QStringLiteral("D"), Top));
}

TEST_P(PlacementEditors, TheDeviceEditorsListsAndItsFindButton) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  // This kind has another class and exists only to be left out: with two kinds stored, a count of
  // 1 in the editor shows that the list is filtered.
  Kind(QStringLiteral("ОЗУ"), "H");
  const int D1 = Department(QStringLiteral("Первый")), D2 = Department(QStringLiteral("Второй"));
  const int W1 = Workplace(D1, QStringLiteral("Кассир"));
  Workplace(D1, QStringLiteral("Бухгалтер"));
  // The only workplace of the second department. The editor's list starts with the two of the
  // first department, so this one can be reached only through the find dialog.
  const int Far = Workplace(D2, QStringLiteral("Склад"));
  const int V = Device(W1, Pc, QStringLiteral("ПК"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("V"), V);
  int Kinds = 0, Places = 0, PlacesAfter = 0;
  QString Chosen;
  {
    TNextModal Helper([&](QWidget* Dialog) {
      auto* E = static_cast<TDeviceEditDG*>(Dialog);
      Kinds = E->lcKind->count();
      Places = E->lcWork->count();
      {
        // A second handler nested in the first, for the dialog opened over the editor. Its block
        // ends before the editor is read again, so the choice has been handed back by then.
        TNextModal Find([&](QWidget* FindDialog) {
          auto* S = static_cast<TWorkplaceFindDG*>(FindDialog);
          // The search text is in lower case while the stored name starts with a capital, so the
          // match must ignore case in Cyrillic too.
          S->edFind->setEditText(QStringLiteral("склад"));
          S->btBack->click();
        });
        E->btFind->click();
      }
      Chosen = E->lcWork->currentText();
      // The list now follows the department of the chosen workplace: it held 2 entries for the
      // first department and holds 1 for the second.
      PlacesAfter = E->lcWork->count();
      E->cbUsed->setCurrentIndex(4);
      // QComboBox emits activated only when the user picks an item, not on setCurrentIndex, so the
      // signal is sent by hand for whatever listens to it. The index 4 is a position in the list;
      // the value stored for it is -1.
      Q_EMIT E->cbUsed->activated(4);
      E->btSave->click();
    });
    F->acEdit->trigger();
  }
  EXPECT_EQ(Kinds, 1) << "only kinds of class D";
  EXPECT_EQ(Places, 2) << "the workplaces of the device's department";
  EXPECT_EQ(Chosen, QStringLiteral("Склад")) << "a workplace of another department";
  EXPECT_EQ(PlacesAfter, 1);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "DevcIdWorkplace" FROM "DeviceUnit" WHERE "IdDevice" = ?)"),
            {V})
          .toInt(),
      Far);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "Used" FROM "DeviceUnit" WHERE "IdDevice" = ?)"), {V}).toInt(),
      -1)
      << "«Не используется» is stored as -1";
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_P(PlacementEditors, AddingFromTheWorkplaceSearchSearchesAgain) {
  const int D = Department(QStringLiteral("Отдел"));
  Workplace(D, QStringLiteral("Кассир"));
  // The handler works on this instance and ignores the widget it is given, so the test depends on
  // Run showing the same shared dialog.
  auto* Find = TWorkplaceFindDG::Instance();
  // Both start at -1, which no count can be, so a handler that did not run is not taken for a
  // search without hits.
  int HitsBefore = -1, HitsAfter = -1;
  TNextModal Helper([&](QWidget*) {
    Find->edFind->setEditText(QStringLiteral("кас"));
    HitsBefore = Find->taFind->RecordCount();
    {
      TNextModal Editor([&](QWidget* Dialog) {
        auto* E = static_cast<TWorkplaceEditDG*>(Dialog);
        E->lcHigher->SetKeyValue(D);
        // The new name also contains "кас", so repeating the same search raises the hits from 1 to
        // 2 without the text being entered again.
        TypeText(E->edName, QStringLiteral("Кассир второй"));
        E->btSave->click();
      });
      Find->btInsert->click();
    }
    HitsAfter = Find->taFind->RecordCount();
    Find->btExit->click();
  });
  // Run reports false when the dialog is left by its exit button, even though a workplace was
  // added meanwhile.
  EXPECT_FALSE(TWorkplaceFindDG::Run(nullptr));
  EXPECT_EQ(HitsBefore, 1);
  EXPECT_EQ(HitsAfter, 2);
}

TEST_P(PlacementEditors, RefusalsNameTheFieldAsTheDialogLabelsIt) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int D = Department(QStringLiteral("Бухгалтерия"));
  const int W = Workplace(D, QStringLiteral("Кассир"));
  const int V = Device(W, Pc, QStringLiteral("офисный"));
  struct {
    const char* Kind;
    int Id;
    const char* Field;
    // Holds Cyrillic in UTF-8 and is read with fromUtf8; the other two strings are plain ASCII,
    // for which fromLatin1 is enough.
    const char* Label;
  } Cases[] = {{"D", D, "DprtName", "Наименование"},
               {"W", W, "WrkpName", "Наименование"},
               {"V", V, "DevcIdWorkplace", "Рабочее место"}};
  TLayoutMainFM* F = Form();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Field);
    Select(QString::fromLatin1(C.Kind), C.Id);
    // Messages gathers over the whole test, so it is emptied for each case to keep the count of
    // exactly one meaningful.
    Messages.clear();
    {
      TNextModal Helper([&](QWidget* Dialog) {
        auto* E = static_cast<TBaseEditDG*>(Dialog);
        // The field is emptied through the dataset and not by typing, so one handler serves three
        // different editors knowing only their common base. Edit comes first, as the record has to
        // be in editing before a field is changed.
        E->taData->Edit();
        E->taData->FieldByName(QString::fromLatin1(C.Field))->Clear();
        E->btSave->click();
        EXPECT_TRUE(E->isVisible()) << "refused, the editor stays open";
        // The cast gives null when the focus is on nothing or on a widget that is no field
        // control, hence the test of the pointer before DataField().
        const auto* Focused = dynamic_cast<const TFieldControl*>(E->focusWidget());
        EXPECT_TRUE(Focused && Focused->DataField() == QString::fromLatin1(C.Field))
            << "the focus on the field at fault";
        E->btCancel->click();
      });
      F->acEdit->trigger();
    }
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral("«%1»").arg(QString::fromUtf8(C.Label))))
        << Messages[0].Text.toStdString();
    EXPECT_FALSE(Messages[0].Text.contains(QString::fromLatin1(C.Field)));
  }
}

// Every editor opens on its first field, and Tab goes down the form as it
// stands, never back up to a field above.
TEST_P(PlacementEditors, EditorsOpenOnTheirFirstFieldAndTabGoesDown) {
  const int Pc = Kind(QStringLiteral("ПК"), "D");
  const int D = Department(QStringLiteral("Бухгалтерия"));
  const int W = Workplace(D, QStringLiteral("Кассир"));
  const int V = Device(W, Pc, QStringLiteral("офисный"));
  TLayoutMainFM* F = Form();
  for (const auto& [Kind, Id] : {std::pair{"D", D}, std::pair{"W", W}, std::pair{"V", V}}) {
    SCOPED_TRACE(Kind);
    Select(QString::fromLatin1(Kind), Id);
    TNextModal Helper([&](QWidget* Dialog) {
      auto* E = static_cast<TBaseEditDG*>(Dialog);
      QWidget* First = E->focusWidget();
      ASSERT_NE(First, nullptr);
      EXPECT_NE(dynamic_cast<TFieldControl*>(First), nullptr)
          << "a field, not " << First->metaObject()->className();
      // The upper edge of the first field in the dialog's own coordinates; mapTo makes fields
      // inside nested containers comparable.
      const int Top = First->mapTo(E, QPoint()).y();
      QWidget* At = First;
      // The focus chain is a ring. The walk normally ends on coming back to First, and the limit
      // of 30 steps stops it if that does not happen.
      for (int Step = 0; Step < 30; ++Step) {
        QWidget* Next = At->nextInFocusChain();
        // Passes over what the Tab key would skip as well: widgets without tab focus, disabled
        // ones and hidden ones.
        while (Next && !(Next->focusPolicy() & Qt::TabFocus && Next->isEnabled() &&
                         Next->isVisibleTo(E)))
          Next = Next->nextInFocusChain();
        if (!Next || Next == First) break;
        // Compares the lower edge with the top of the first field, so a neighbour in the same row
        // may sit slightly higher. With Top at 40, a button from 36 to 60 passes, while one from
        // 10 to 34 fails.
        EXPECT_GE(Next->mapTo(E, QPoint(0, Next->height())).y(), Top)
            << Next->objectName().toStdString() << " above the first field";
        At = Next;
      }
      E->btCancel->click();
    });
    F->acEdit->trigger();
  }
}
