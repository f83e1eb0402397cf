#include "dgKindList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KindClass.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "KovraTools.h"
#include "dgKindEdit.h"
#include "dgKindFind.h"
#include "dmChainData.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TKindListDG::TKindListDG()
    : cbType(new QComboBox(this)), taKind(new TDataSet(this)), btUp(new QToolButton(this)),
      btDown(new QToolButton(this)), spMove(new TDataSet(this)) {
  setObjectName(QStringLiteral("KindListDG"));
  setWindowTitle(QStringLiteral("Тип устройств"));
  cbType->setObjectName(QStringLiteral("cbType"));
  cbType->setEditable(true);
  cbType->setInsertPolicy(QComboBox::NoInsert);
  cbType->addItems(KindClass::PickerTexts());
  TopBar()->addWidget(cbType);
  TopBar()->addStretch();

  taKind->setObjectName(QStringLiteral("taKind"));
  taKind->SetCommandText(
      QStringLiteral(R"(SELECT * FROM "Kind" WHERE "KindType" = :KD ORDER BY "KindOrder")"));
  taKind->Parameters().ParamByName(QStringLiteral("KD")).SetDataType(ftFixedChar);
  taKind->SetReadOnly(true);
  dsList->SetDataSet(taKind);
  grList->SetColumns(
      {{QStringLiteral("ShortName"), QStringLiteral("Кратко"), 137},
       {QStringLiteral("KindName"), QStringLiteral("Наименование"), 230},
       {QStringLiteral("UsesModel"), QStringLiteral("Мод."), 40, Qt::AlignCenter},
       {QStringLiteral("UsesDevice"), QStringLiteral("Устр."), 40, Qt::AlignCenter}});

  btUp->setObjectName(QStringLiteral("btUp"));
  btUp->setIcon(ToolBarIcon(Img::Up));
  btUp->setToolTip(QStringLiteral("Поднять на одну \r\nстрочку вверх"));
  btDown->setObjectName(QStringLiteral("btDown"));
  btDown->setIcon(ToolBarIcon(Img::Down));
  btDown->setToolTip(QStringLiteral("Опустить на одну \r\nстрочку вниз"));
  ButtonBar()->insertWidget(ButtonBar()->indexOf(btDelete) + 1, btUp);
  ButtonBar()->insertWidget(ButtonBar()->indexOf(btUp) + 1, btDown);
  btFind->show();

  spMove->setObjectName(QStringLiteral("spMove"));
  spMove->SetCommandType(cmdStoredProc);
  spMove->SetCommandText(QStringLiteral("MoveKind;1"));

  connect(cbType, &QComboBox::editTextChanged, this, [this] {
    if (!FShowing) Guard([&] { Requery(-1); });
  });
  connect(btUp, &QToolButton::clicked, this, [this] { Guard([&] { Move(-1); }); });
  connect(btDown, &QToolButton::clicked, this, [this] { Guard([&] { Move(1); }); });
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] {
    if (btEdit->isEnabled()) btEdit->click();
  });
  resize(533, 322);
}

TKindListDG* TKindListDG::Instance() {
  return SingleDialog<TKindListDG>();
}

QString TKindListDG::ClassLetter() const {
  return KindClass::LetterAt(cbType->findText(cbType->currentText()));
}

void TKindListDG::ShowClass(const QString& Letter) {
  FShowing = true;
  const int Index = KindClass::PickerIndex(Letter);
  cbType->setCurrentIndex(Index);
  if (Index < 0) cbType->setEditText(QString());
  FShowing = false;
}

void TKindListDG::Requery(int ID) {
  TBusy Busy;
  if (ID == -1 && HasRecords(taKind))
    ID = taKind->FieldByName(QStringLiteral("IdKind"))->AsInteger();
  OpenWithParams(taKind, {ClassLetter()});
  taKind->Locate(QStringLiteral("IdKind"), ID);
}

bool TKindListDG::Run(int ID, TField* Back) {
  TKindListDG* D = Instance();
  if (ID == -1) ID = D->Tag();
  dmChain->SetKind(ID);
  D->ShowClass(dmChain->KindType());
  D->Requery(ID);
  D->SetField(Back);
  return D->ShowModal();
}

void TKindListDG::UpdateButtons() {
  TBASEListDG::UpdateButtons();
  // Only a kind that no model and no device uses can go.
  const bool Unused = HasRecords(taKind) &&
                      taKind->FieldByName(QStringLiteral("UsesModel"))->AsInteger() +
                              taKind->FieldByName(QStringLiteral("UsesDevice"))->AsInteger() ==
                          0;
  btDelete->setEnabled(Unused);
}

void TKindListDG::Move(int Direction) {
  if (!HasRecords(taKind)) return;
  ExecWithParams(spMove, {taKind->FieldByName(QStringLiteral("IdKind"))->AsInteger(), Direction});
  Requery(-1);
}

void TKindListDG::EditKind(int ID) {
  if (!TKindEditDG::Run(ID, ClassLetter())) return;
  TDataSet* Saved = TKindEditDG::Instance()->taData;
  const int Key = Saved->FieldByName(QStringLiteral("IdKind"))->AsInteger();
  // A kind whose class was changed is followed into its class.
  ShowClass(Saved->FieldByName(QStringLiteral("KindType"))->AsString());
  Requery(Key);
}

void TKindListDG::InsertClicked() {
  EditKind(-1);
}

void TKindListDG::EditClicked() {
  if (HasRecords(taKind)) EditKind(taKind->FieldByName(QStringLiteral("IdKind"))->AsInteger());
}

void TKindListDG::DeleteClicked() {
  if (!HasRecords(taKind) ||
      !ConfirmDelete(taKind->FieldByName(QStringLiteral("KindName"))->AsString()))
    return;
  DeleteByKey(QStringLiteral("Kind"), taKind->FieldByName(QStringLiteral("IdKind")),
              QStringLiteral("*"));
  taKind->Prior();
  Requery(-1);
}

void TKindListDG::FindClicked() {
  if (!TKindFindDG::Run(nullptr)) return;
  TDataSet* Hit = TKindFindDG::Instance()->taFind;
  ShowClass(Hit->FieldByName(QStringLiteral("KindType"))->AsString());
  Requery(Hit->FieldByName(QStringLiteral("ID"))->AsInteger());
}

void TKindListDG::BackClicked() {
  SetBackValue(taKind->FieldByName(QStringLiteral("IdKind"))->Value());
}
