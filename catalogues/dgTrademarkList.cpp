#include "dgTrademarkList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "dgTrademarkEdit.h"

#include <QPushButton>

TTrademarkListDG::TTrademarkListDG() : taTrade(new TDataSet(this)) {
  setObjectName(QStringLiteral("TrademarkListDG"));
  setWindowTitle(QStringLiteral("Торговая марка"));
  taTrade->setObjectName(QStringLiteral("taTrade"));
  taTrade->SetCommandType(cmdTable);
  taTrade->SetCommandText(QStringLiteral("Trademark"));
  taTrade->SetReadOnly(true);
  taTrade->SetIndexFieldNames(QStringLiteral("Name"));
  dsList->SetDataSet(taTrade);
  grList->SetColumns({{QStringLiteral("Name"), QStringLiteral("Торговая марка"), 139},
                      {QStringLiteral("Ranking"), QStringLiteral("Фирм"), 52, Qt::AlignCenter}});
  grList->setSelectionBehavior(QAbstractItemView::SelectItems);
  grList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] {
    if (btEdit->isEnabled()) btEdit->click();
  });
  resize(300, 360);
}

TTrademarkListDG* TTrademarkListDG::Instance() {
  return SingleDialog<TTrademarkListDG>();
}

bool TTrademarkListDG::Run(int ID, TField* InField) {
  TTrademarkListDG* D = Instance();
  D->SetField(InField);
  D->Requery(ID);
  return D->ShowModal();
}

void TTrademarkListDG::Requery(int ID) {
  if (ID == -1 && HasRecords(taTrade)) ID = taTrade->FieldByName(QStringLiteral("ID"))->AsInteger();
  OpenWithParams(taTrade);
  taTrade->Locate(QStringLiteral("ID"), ID);
}

void TTrademarkListDG::EditTrademark(int ID) {
  if (!TTrademarkEditDG::CheckRun(ID)) return;
  Requery(TTrademarkEditDG::Instance()->taData->FieldByName(QStringLiteral("ID"))->AsInteger());
}

void TTrademarkListDG::InsertClicked() {
  EditTrademark(-1);
}

void TTrademarkListDG::EditClicked() {
  if (HasRecords(taTrade)) EditTrademark(taTrade->FieldByName(QStringLiteral("ID"))->AsInteger());
}

void TTrademarkListDG::DeleteClicked() {
  if (!HasRecords(taTrade) ||
      !ConfirmWarning(QStringLiteral("Вы хотите удалить \"%1\"?")
                          .arg(taTrade->FieldByName(QStringLiteral("Name"))->AsString())))
    return;
  DeleteByKey(QStringLiteral("Trademark"), taTrade->FieldByName(QStringLiteral("ID")),
              QStringLiteral("*"));
  taTrade->Prior();
  Requery(-1);
}

void TTrademarkListDG::BackClicked() {
  SetBackValue(taTrade->FieldByName(QStringLiteral("ID"))->Value());
}
