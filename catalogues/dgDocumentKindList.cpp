#include "dgDocumentKindList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "dgDocumentKindEdit.h"

#include <QPushButton>

TDocumentKindListDG::TDocumentKindListDG() : taKind(new TDataSet(this)) {
  setObjectName(QStringLiteral("DocumentKindListDG"));
  setWindowTitle(QStringLiteral("Тип документа"));
  taKind->setObjectName(QStringLiteral("taKind"));
  taKind->SetCommandType(cmdTable);
  taKind->SetCommandText(QStringLiteral("DocKind"));
  taKind->SetReadOnly(true);
  taKind->SetIndexFieldNames(QStringLiteral("Uses DESC;ID"));
  dsList->SetDataSet(taKind);
  grList->SetColumns({{QStringLiteral("ID"), QStringLiteral("Код"), 40, Qt::AlignCenter},
                      {QStringLiteral("Name"), QStringLiteral("Название"), 183, Qt::AlignCenter},
                      {QStringLiteral("Uses"), QStringLiteral("Документов"), 76, Qt::AlignCenter}});
  grList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] {
    if (btEdit->isEnabled()) btEdit->click();
  });
  resize(360, 300);
}

TDocumentKindListDG* TDocumentKindListDG::Instance() {
  return SingleDialog<TDocumentKindListDG>();
}

bool TDocumentKindListDG::Run(TField* InField) {
  TDocumentKindListDG* D = Instance();
  OpenWithParams(D->taKind);
  D->taKind->First();
  D->SetField(InField);
  return D->ShowModal();
}

void TDocumentKindListDG::Requery(QString Code) {
  if (Code.isEmpty() && HasRecords(taKind))
    Code = taKind->FieldByName(QStringLiteral("ID"))->AsString();
  OpenWithParams(taKind);
  taKind->Locate(QStringLiteral("ID"), Code);
}

void TDocumentKindListDG::EditKind(const QString& Code) {
  if (!TDocumentKindEditDG::Run(Code)) return;
  Requery(TDocumentKindEditDG::Instance()->taData->FieldByName(QStringLiteral("ID"))->AsString());
}

void TDocumentKindListDG::InsertClicked() {
  EditKind(QString());
}

void TDocumentKindListDG::EditClicked() {
  if (HasRecords(taKind)) EditKind(taKind->FieldByName(QStringLiteral("ID"))->AsString());
}

void TDocumentKindListDG::DeleteClicked() {
  if (!HasRecords(taKind) ||
      !ConfirmDelete(taKind->FieldByName(QStringLiteral("Name"))->AsString()))
    return;
  DeleteByKey(QStringLiteral("DocKind"), taKind->FieldByName(QStringLiteral("ID")),
              QStringLiteral("*"));
  taKind->Prior();
  Requery(QString());
}

void TDocumentKindListDG::BackClicked() {
  SetBackValue(taKind->FieldByName(QStringLiteral("ID"))->AsString());
}
