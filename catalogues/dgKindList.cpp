/*
 * Shows the kinds of one class at a time, with the class box deciding which. ListArgs turns the
 * box's text into the query parameter, so code that wants another class first calls ShowClass and
 * then requeries. Run, editing and searching all follow this path to land on a kind that may
 * belong to a different class.
 */
#include "dgKindList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "KindClass.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "dgKindEdit.h"
#include "dgKindFind.h"
#include "dmChainData.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QToolButton>

TKindListDG::TKindListDG() : cbType(new QComboBox(this)), taKind(taList) {
  setObjectName(QStringLiteral("KindListDG"));
  setWindowTitle(QStringLiteral("Тип устройств"));
  cbType->setObjectName(QStringLiteral("cbType"));
  cbType->setEditable(true);
  // Text typed into the box serves only to match the listed classes and is never added to them.
  cbType->setInsertPolicy(QComboBox::NoInsert);
  cbType->addItems(KindClass::PickerTexts());
  TopBar()->addWidget(cbType);
  TopBar()->addStretch();

  SetList(QStringLiteral("taKind"),
          QStringLiteral(R"(SELECT * FROM "Kind" WHERE "KindType" = :KD ORDER BY "KindOrder")"),
          cmdText);
  taKind->Parameters().ParamByName(QStringLiteral("KD")).SetDataType(ftFixedChar);
  SetProtocol(QStringLiteral("IdKind"), QStringLiteral("KindName"),
              {QStringLiteral("Kind"), QStringLiteral("*"), false, adPrior, QString()});
  grList->SetColumns(
      {{QStringLiteral("ShortName"), QStringLiteral("Кратко"), 137},
       {QStringLiteral("KindName"), QStringLiteral("Наименование"), 230},
       {QStringLiteral("UsesModel"), QStringLiteral("Мод."), 40, Qt::AlignCenter},
       {QStringLiteral("UsesDevice"), QStringLiteral("Устр."), 40, Qt::AlignCenter}});

  SetOrdering("MoveKind");
  btFind->show();

  // Fires for typing as well as for picking. FShowing holds back the requery while ShowClass
  // changes the box itself.
  connect(cbType, &QComboBox::editTextChanged, this, [this] {
    if (!FShowing) Guard([&] { Requery(-1); });
  });
  resize(533, 322);
}

// The text is looked up instead of using the current index, because the box is editable and a
// half-typed text matches no item, giving -1.
QString TKindListDG::ClassLetter() const {
  return KindClass::LetterAt(cbType->findText(cbType->currentText()));
}

void TKindListDG::ShowClass(const QString& Letter) {
  FShowing = true;
  const int Index = KindClass::PickerIndex(Letter);
  cbType->setCurrentIndex(Index);
  // A letter outside the picker has no item, so the text is emptied to avoid showing the previous
  // class.
  if (Index < 0) cbType->setEditText(QString());
  FShowing = false;
}

TArgs TKindListDG::ListArgs() const {
  return {ClassLetter()};
}

// Order matters: SetKind must come before KindType is read, and the class must be shown before
// RunAt, since the query takes its parameter from the box.
bool TKindListDG::Run(int ID, TField* Back) {
  TKindListDG* D = Instance();
  if (ID == -1) ID = D->Tag();
  dmChain->SetKind(ID);
  D->ShowClass(dmChain->KindType());
  return D->RunAt(ID, Back);
}

// The base method runs first so that its setting of the delete button is overridden here. With 0
// models and 2 devices the sum is 2 and the button is off.
void TKindListDG::UpdateButtons() {
  TBASEListDG::UpdateButtons();
  // Only a kind that no model and no device uses can go.
  const bool Unused = HasRecords(taKind) &&
                      taKind->FieldByName(QStringLiteral("UsesModel"))->AsInteger() +
                              taKind->FieldByName(QStringLiteral("UsesDevice"))->AsInteger() ==
                          0;
  btDelete->setEnabled(Unused);
}

// The current class is only a default for a new kind. After saving, the box moves to the class
// actually stored, so the returned key can be found in the list.
QVariant TKindListDG::EditEntry(const QVariant& Key) {
  if (!TKindEditDG::Run(Key.isValid() ? Key.toInt() : -1, ClassLetter())) return {};
  TDataSet* Saved = TKindEditDG::Instance()->taData;
  ShowClass(Saved->FieldByName(QStringLiteral("KindType"))->AsString());
  return Saved->FieldByName(QStringLiteral("IdKind"))->AsInteger();
}

// ShowClass does not requery by itself, so the list is loaded once, with the found kind's class
// and key.
void TKindListDG::FindClicked() {
  if (!TKindFindDG::Run(nullptr)) return;
  TDataSet* Hit = TKindFindDG::Instance()->taFind;
  ShowClass(Hit->FieldByName(QStringLiteral("KindType"))->AsString());
  Requery(Hit->FieldByName(QStringLiteral("ID"))->AsInteger());
}
