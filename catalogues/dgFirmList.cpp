#include "dgFirmList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "dgFirmEdit.h"

#include <QPushButton>

TFirmListDG::TFirmListDG() : taFirm(new TDataSet(this)) {
  setObjectName(QStringLiteral("FirmListDG"));
  setWindowTitle(QStringLiteral("Фирма"));
  taFirm->setObjectName(QStringLiteral("taFirm"));
  taFirm->SetCommandType(cmdTable);
  taFirm->SetCommandText(QStringLiteral("ClientList"));
  taFirm->SetReadOnly(true);
  taFirm->SetIndexFieldNames(QStringLiteral("ClientName"));
  dsList->SetDataSet(taFirm);
  grList->SetColumns({{QStringLiteral("TradeName"), QStringLiteral("Торговая марка"), 139},
                      {QStringLiteral("ClientName"), QStringLiteral("Полное наименование"), 200},
                      {QStringLiteral("CountDoc"), QStringLiteral("Док."), 48},
                      {QStringLiteral("CountModel"), QStringLiteral("Мод."), 48}});
  grList->SetSortMarkers({{1, false}});
  grList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] {
    if (btEdit->isEnabled()) btEdit->click();
  });
  resize(500, 400);
}

TFirmListDG* TFirmListDG::Instance() {
  return SingleDialog<TFirmListDG>();
}

bool TFirmListDG::Run(int ID, TField* InField) {
  TFirmListDG* D = Instance();
  D->SetField(InField);
  D->Requery(ID);
  return D->ShowModal();
}

void TFirmListDG::Requery(int ID) {
  if (ID == -1 && HasRecords(taFirm)) ID = taFirm->FieldByName(QStringLiteral("ID"))->AsInteger();
  OpenWithParams(taFirm);
  taFirm->Locate(QStringLiteral("ID"), ID);
}

void TFirmListDG::EditFirm(int ID) {
  if (!TFirmEditDG::Run(ID)) return;
  Requery(TFirmEditDG::Instance()->taData->FieldByName(QStringLiteral("IdClient"))->AsInteger());
}

void TFirmListDG::InsertClicked() {
  EditFirm(-1);
}

void TFirmListDG::EditClicked() {
  if (HasRecords(taFirm)) EditFirm(taFirm->FieldByName(QStringLiteral("ID"))->AsInteger());
}

void TFirmListDG::DeleteClicked() {
  if (!HasRecords(taFirm)) return;
  // What refuses is said before anyone is asked to confirm.
  if (const QString Why =
          DeleteRefusal(QStringLiteral("Client"), taFirm->FieldByName(QStringLiteral("ID"))->AsInteger());
      !Why.isEmpty()) {
    ShowError(Why);
    return;
  }
  if (!ConfirmWarning(QStringLiteral("Вы хотите удалить \"%1\"?")
                          .arg(taFirm->FieldByName(QStringLiteral("ClientName"))->AsString())))
    return;
  DeleteByKey(QStringLiteral("Client"), taFirm->FieldByName(QStringLiteral("ID")),
              QStringLiteral("IdClient"));
  taFirm->Prior();
  Requery(-1);
}

void TFirmListDG::BackClicked() {
  SetBackValue(taFirm->FieldByName(QStringLiteral("ID"))->Value());
}
