/*
 * Edits one trademark in a single reused dialog: the constructor binds the name box to taData, and
 * CheckRun loads the row before showing the form. Of the declared fields only Name can be typed
 * into; ID and Ranking are read-only.
 */
#include "dgTrademarkEdit.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DialogRegistry.h"
#include "KovraADO.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

TTrademarkEditDG::TTrademarkEditDG() : edName(new TDBEdit(this)) {
  setObjectName(QStringLiteral("TrademarkEditDG"));
  setWindowTitle(QStringLiteral("Торговая марка"));
  taData->SetCommandText(QStringLiteral(R"(SELECT * FROM "Trademark" WHERE "ID" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftSmallint);
  taData->AddField(QStringLiteral("ID"), ftSmallint)->SetReadOnly(true);
  taData->AddField(QStringLiteral("Name"), ftString, 50);
  taData->AddField(QStringLiteral("Ranking"), ftSmallint)->SetReadOnly(true);
  taData->SetUpdateTable(QStringLiteral("Trademark"), QStringLiteral("ID"));
  edName->setObjectName(QStringLiteral("edName"));
  Controls()->addWidget(Caption(QStringLiteral("Наименование"), "Name"), 0, 0);
  Controls()->addWidget(edName, 0, 1);
  setTabOrder(edName, btSave);
  edName->SetDataSource(dsData);
  edName->SetDataField(QStringLiteral("Name"));
  resize(320, 100);
}

TTrademarkEditDG* TTrademarkEditDG::Instance() {
  return SingleDialog<TTrademarkEditDG>();
}

bool TTrademarkEditDG::CheckRun(int ID) {
  TTrademarkEditDG* D = Instance();
  OpenWithParams(D->taData, {ID});
  // An ID with no row, such as the -1 that TTrademarkListDG passes for a new entry, gives an empty
  // result, so the form opens on an inserted record.
  if (D->taData->IsEmpty()) D->taData->Insert();
  D->edName->setFocus();
  return D->ShowModal();
}
