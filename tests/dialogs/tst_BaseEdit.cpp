// The base edit dialog through a small kind editor: saving new and changed
// records, Null for a cleared text, a refused save, cancel and the close box,
// and the controls following the data.
#include "DBControls.h"
#include "DialogFixture.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "dgBaseEdit.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A small editor of one Kind row. The constructor binds three controls to the fields through
// dsData, and Run opens the row by its key and shows the dialog, so the tests exercise the base
// class's saving and cancelling with little code of their own.
class TTestKindEditDG : public TBaseEditDG {
public:
  TDBEdit* edName;
  TDBEdit* edShort;
  TDBComboBox* cbType;

  TTestKindEditDG() {
    taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "Kind" WHERE "IdKind" = :ID)"));
    taData->SetUpdateTable(QStringLiteral("Kind"), QStringLiteral("IdKind"));
    cbType = new TDBComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The part before the colon is what the KindType field holds. The order matters to the tests,
    // which choose by index: 3 is the item for S.
    cbType->SetItems({QStringLiteral("D: Устройства"), QStringLiteral("H: Комплектующие"),
                      QStringLiteral("M: Материалы"), QStringLiteral("S: Программы")});
    edName = new TDBEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edShort = new TDBEdit(this);
    edShort->setObjectName(QStringLiteral("edShort"));
    for (auto* C : std::initializer_list<QWidget*>{cbType, edName, edShort})
      Controls()->addWidget(C);
    cbType->SetDataSource(dsData);
    cbType->SetDataField(QStringLiteral("KindType"));
    edName->SetDataSource(dsData);
    edName->SetDataField(QStringLiteral("KindName"));
    edShort->SetDataSource(dsData);
    edShort->SetDataField(QStringLiteral("ShortName"));
  }

  // Shows the editor for the row with this ID and returns what ShowModal gives: true after a save,
  // false after leaving without one. An ID that matches no row, such as -1, leaves the set empty,
  // and a new record is then started with Kind as its type. For an existing row Kind is ignored.
  static bool Run(int ID, const QString& Kind) {
    auto* D = SingleDialog<TTestKindEditDG>();
    OpenWithParams(D->taData, {ID});
    if (D->taData->IsEmpty()) {
      D->taData->Append();
      D->taData->FieldByName(QStringLiteral("KindType"))->SetValue(Kind);
    }
    return D->ShowModal();
  }
};

// Replaces the text through key presses, because setText would not emit textEdited the way a
// user's typing does. An empty Text stops after the Delete key and leaves the edit cleared.
void Type(QLineEdit* Edit, const QString& Text) {
  Edit->selectAll();
  QTest::keyClick(Edit, Qt::Key_Delete);
  if (!Text.isEmpty()) TypeText(Edit, Text);
}

} // namespace

using BaseEdit = TDialogTest;
VX_INSTANTIATE_ENGINES(BaseEdit);

TEST_P(BaseEdit, SavesANewAndAChangedRecord) {
  // Starts as false so that the check below fails if the lambda is not run at all.
  bool SaveEnabledAtOnce = false;
  {
    // The lambda acts while Run is held inside ShowModal, so the helper has to exist before the
    // call, and the last click must close the dialog or Run would not return. The block ends this
    // helper before the next one is made.
    TNextModal Helper([&](QWidget* W) {
      SaveEnabledAtOnce = ChildOf<QPushButton>(W, "btSave")->isEnabled();
      Type(ChildOf<QLineEdit>(W, "edName"), QStringLiteral("Сканер"));
      ChildOf<QPushButton>(W, "btSave")->click();
    });
    EXPECT_TRUE(TTestKindEditDG::Run(-1, QStringLiteral("H")));
  }
  EXPECT_TRUE(SaveEnabledAtOnce) << "a new record can be saved at once";
  // If nothing was stored the value converts to 0, and the ASSERT stops the test before that 0 is
  // used as a key in the second half.
  const int Id =
      Value(QStringLiteral(R"(SELECT "IdKind" FROM "Kind" WHERE "KindName" = 'Сканер')")).toInt();
  ASSERT_GT(Id, 0);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "KindType" FROM "Kind" WHERE "IdKind" = ?)"), {Id}).toString(),
      QStringLiteral("H"));

  // Each flag starts as the opposite of what is expected, so a lambda that did not run cannot pass
  // for a right answer.
  bool SaveEnabledBefore = true, SaveEnabledAfter = false;
  QString Shown;
  {
    TNextModal Helper([&](QWidget* W) {
      SaveEnabledBefore = ChildOf<QPushButton>(W, "btSave")->isEnabled();
      Shown = ChildOf<QComboBox>(W, "cbType")->currentText();
      Type(ChildOf<QLineEdit>(W, "edShort"), QStringLiteral("Скан."));
      SaveEnabledAfter = ChildOf<QPushButton>(W, "btSave")->isEnabled();
      // The signal is emitted by hand because Qt sends activated only for a user's choice, not for
      // setCurrentIndex. Index 3 is the item "S: Программы", and the S is read back from the table
      // below.
      ChildOf<QComboBox>(W, "cbType")->activated(3);
      ChildOf<QPushButton>(W, "btSave")->click();
    });
    EXPECT_TRUE(TTestKindEditDG::Run(Id, QString()));
  }
  EXPECT_FALSE(SaveEnabledBefore) << "an existing record starts unchanged";
  EXPECT_TRUE(SaveEnabledAfter);
  EXPECT_EQ(Shown, QStringLiteral("H: Комплектующие"));
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "ShortName" FROM "Kind" WHERE "IdKind" = ?)"), {Id})
                .toString(),
            QStringLiteral("Скан."));
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "KindType" FROM "Kind" WHERE "IdKind" = ?)"), {Id}).toString(),
      QStringLiteral("S"))
      << "the picker stores the item's first character";
  // Neither of the two saves brought up a message box.
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_P(BaseEdit, AClearedTextIsStoredAsNull) {
  // The short name is filled at first, so the Null found at the end must come from the cleared
  // edit. isNull also tells a Null from a stored empty string, which toString would not.
  const int Id = Kind(QStringLiteral("Монитор"), "D", QStringLiteral("Мон."));
  TNextModal Helper([&](QWidget* W) {
    Type(ChildOf<QLineEdit>(W, "edShort"), QString());
    ChildOf<QPushButton>(W, "btSave")->click();
  });
  EXPECT_TRUE(TTestKindEditDG::Run(Id, QString()));
  EXPECT_TRUE(
      Value(QStringLiteral(R"(SELECT "ShortName" FROM "Kind" WHERE "IdKind" = ?)"), {Id}).isNull());
}

// A refused save says why once and leaves the editor open with every value
// as typed, the focus on the field at fault; nothing is stored.
TEST_P(BaseEdit, ARefusedSaveKeepsWhatWasTypedAndStoresNothing) {
  // No short name is given here, which lets the later isNull check prove that the typed М did not
  // reach the table.
  const int Id = Kind(QStringLiteral("Монитор"), "D");
  QString NameAfter, ShortAfter;
  bool StillOpen = false, NameFocused = false;
  {
    TNextModal Helper([&](QWidget* W) {
      Type(ChildOf<QLineEdit>(W, "edName"), QString()); // NOT NULL
      Type(ChildOf<QLineEdit>(W, "edShort"), QStringLiteral("М"));
      ChildOf<QPushButton>(W, "btSave")->click();
      // Read right after the click, since a save that went through would have closed the dialog by
      // now. The state is copied into locals because it can be seen only while the editor is
      // shown.
      StillOpen = W->isVisible();
      NameAfter = ChildOf<QLineEdit>(W, "edName")->text();
      ShortAfter = ChildOf<QLineEdit>(W, "edShort")->text();
      NameFocused = W->focusWidget() == ChildOf<QLineEdit>(W, "edName");
      // The refused save left the dialog open, so Cancel is what ends ShowModal and makes Run
      // return false.
      ChildOf<QPushButton>(W, "btCancel")->click();
    });
    EXPECT_FALSE(TTestKindEditDG::Run(Id, QString()));
  }
  EXPECT_TRUE(StillOpen) << "the editor stays open";
  EXPECT_EQ(NameAfter, QString());
  EXPECT_EQ(ShortAfter, QStringLiteral("М")) << "what was typed is kept";
  EXPECT_TRUE(NameFocused) << "the focus on the field at fault";
  // Exactly one message for one refusal; the ASSERT also guards the access to Messages[0].
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].Text.startsWith(QStringLiteral("Не заполнено обязательное поле")))
      << Messages[0].Text.toStdString();
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "KindName" FROM "Kind" WHERE "IdKind" = ?)"), {Id}).toString(),
      QStringLiteral("Монитор"));
  EXPECT_TRUE(
      Value(QStringLiteral(R"(SELECT "ShortName" FROM "Kind" WHERE "IdKind" = ?)"), {Id}).isNull());
  // The same dialog object is shown again, so a name left cleared by the first run would show up
  // here.
  QString Shown;
  TNextModal Helper([&](QWidget* W) {
    Shown = ChildOf<QLineEdit>(W, "edName")->text();
    ChildOf<QPushButton>(W, "btCancel")->click();
  });
  EXPECT_FALSE(TTestKindEditDG::Run(Id, QString()));
  EXPECT_EQ(Shown, QStringLiteral("Монитор")) << "the next run starts from the stored record";
}

TEST_P(BaseEdit, CancelAndTheCloseBoxStoreNothing) {
  const int Id = Kind(QStringLiteral("Монитор"), "D");
  // Both ways out start from a typed but unsaved name, so there is a pending change to drop each
  // time. The second pass also finds the row as the first one left it.
  for (const bool CloseBox : {false, true}) {
    TNextModal Helper([&](QWidget* W) {
      Type(ChildOf<QLineEdit>(W, "edName"), QStringLiteral("Другое"));
      if (CloseBox)
        W->close();
      else
        ChildOf<QPushButton>(W, "btCancel")->click();
    });
    EXPECT_FALSE(TTestKindEditDG::Run(Id, QString()));
    EXPECT_EQ(Value(QStringLiteral(R"(SELECT "KindName" FROM "Kind" WHERE "IdKind" = ?)"), {Id})
                  .toString(),
              QStringLiteral("Монитор"));
  }
  // The dialog object outlives its showing, so its data set can be asked whether the edit was
  // really given up and not just hidden.
  auto* D = SingleDialog<TTestKindEditDG>();
  EXPECT_EQ(D->taData->State(), dsBrowse);
}

// Works on the data set without showing the dialog, so no modal helper is needed. While visual is
// off, neither the edit nor the Save button follows the data; turning it on brings both up to date
// with the last value set.
TEST_P(BaseEdit, ControlsShowTheFinalValuesWhenVisualReturns) {
  const int Id = Kind(QStringLiteral("Монитор"), "D");
  auto* D = SingleDialog<TTestKindEditDG>();
  OpenWithParams(D->taData, {Id});
  D->SetVisual(false);
  D->taData->Edit();
  D->taData->FieldByName(QStringLiteral("KindName"))->SetValue(QStringLiteral("Первое"));
  D->taData->FieldByName(QStringLiteral("KindName"))->SetValue(QStringLiteral("Второе"));
  EXPECT_EQ(D->edName->text(), QStringLiteral("Монитор")) << "the controls wait";
  EXPECT_FALSE(D->btSave->isEnabled());
  D->SetVisual(true);
  EXPECT_EQ(D->edName->text(), QStringLiteral("Второе"));
  EXPECT_TRUE(D->btSave->isEnabled());
  // Drops the open edit, so the stored row stays as it was and the dialog is not left in the
  // middle of a change.
  D->taData->Cancel();
}
