/*
 * Edits one DocKind row, whose key the user types. Run opens the row by its code, turns an empty
 * result into a new record and then leaves control to the modal dialog. Both boxes write through
 * dsData, so a caller finds the saved row in taData of the same shared instance.
 */
#include "dgDocumentKindEdit.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DialogRegistry.h"
#include "KovraADO.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TDocumentKindEditDG::TDocumentKindEditDG() : edCode(new TDBEdit(this)), edName(new TDBEdit(this)) {
  setObjectName(QStringLiteral("DocumentKindEditDG"));
  setWindowTitle(QStringLiteral("Тип документа"));
  taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "DocKind" WHERE "ID" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftFixedChar);
  taData->AddField(QStringLiteral("ID"), ftFixedChar, 1);
  taData->AddField(QStringLiteral("Name"), ftString, 20);
  // Uses arrives with the row but is marked read-only, unlike the key ID, which stays editable.
  taData->AddField(QStringLiteral("Uses"), ftInteger)->SetReadOnly(true);
  taData->SetUpdateTable(QStringLiteral("DocKind"), QStringLiteral("ID"));
  edCode->setObjectName(QStringLiteral("edCode"));
  edName->setObjectName(QStringLiteral("edName"));
  Controls()->addWidget(Caption(QStringLiteral("Код (символ)"), "ID"), 0, 0);
  Controls()->addWidget(edCode, 0, 1);
  Controls()->addWidget(Caption(QStringLiteral("Название"), "Name"), 1, 0);
  Controls()->addWidget(edName, 1, 1);
  setTabOrder(edCode, edName);
  setTabOrder(edName, btSave);
  edCode->SetDataSource(dsData);
  edCode->SetDataField(QStringLiteral("ID"));
  edName->SetDataSource(dsData);
  edName->SetDataField(QStringLiteral("Name"));
  resize(300, 120);
}

TDocumentKindEditDG* TDocumentKindEditDG::Instance() {
  return SingleDialog<TDocumentKindEditDG>();
}

bool TDocumentKindEditDG::Run(const QString& Kind) {
  TDocumentKindEditDG* D = Instance();
  OpenWithParams(D->taData, {Kind});
  // No row has the code asked for, so a blank record is begun; Run does not copy that code into
  // it.
  if (D->taData->IsEmpty()) D->taData->Insert();
  D->edCode->setFocus();
  return D->ShowModal();
}
