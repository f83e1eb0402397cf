/*
 * Lists the DocKind table and hands adding and changing to the editor dialog. Run reopens the
 * table on each call, so the order reflects the current counts, and it starts from the first row.
 */
#include "dgDocumentKindList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "KovraADO.h"
#include "dgDocumentKindEdit.h"

TDocumentKindListDG::TDocumentKindListDG() : taKind(taList) {
  setObjectName(QStringLiteral("DocumentKindListDG"));
  setWindowTitle(QStringLiteral("Тип документа"));
  SetList(QStringLiteral("taKind"), QStringLiteral("DocKind"), cmdTable);
  // Kinds with equal Uses fall back to the code: B with 5 uses comes before C with 5, and A with 2
  // follows both.
  taKind->SetIndexFieldNames(QStringLiteral("Uses DESC;ID"));
  SetProtocol(QStringLiteral("ID"), QStringLiteral("Name"),
              {QStringLiteral("DocKind"), QStringLiteral("*"), false, adPrior, QString()});
  grList->SetColumns({{QStringLiteral("ID"), QStringLiteral("Код"), 40, Qt::AlignCenter},
                      {QStringLiteral("Name"), QStringLiteral("Название"), 183, Qt::AlignCenter},
                      {QStringLiteral("Uses"), QStringLiteral("Документов"), 76, Qt::AlignCenter}});
  grList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  resize(360, 300);
}

bool TDocumentKindListDG::Run(TField* InField) {
  TDocumentKindListDG* D = Instance();
  OpenWithParams(D->taKind);
  D->taKind->First();
  D->SetField(InField);
  return D->ShowModal();
}

// The code is read back from the editor because the user may have changed the key itself.
QVariant TDocumentKindListDG::EditEntry(const QVariant& Key) {
  if (!TDocumentKindEditDG::Run(Key.toString())) return {};
  return TDocumentKindEditDG::Instance()->taData->FieldByName(QStringLiteral("ID"))->AsString();
}
