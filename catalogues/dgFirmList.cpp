/*
 * Lists firms from ClientList, where the name column is ClientName, while deletion and editing
 * work on the Client table under its key IdClient. The list's ID and the editor's IdClient
 * therefore have to carry the same number.
 */
#include "dgFirmList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "dgFirmEdit.h"

TFirmListDG::TFirmListDG() : taFirm(taList) {
  setObjectName(QStringLiteral("FirmListDG"));
  setWindowTitle(QStringLiteral("Фирма"));
  SetList(QStringLiteral("taFirm"), QStringLiteral("ClientList"), cmdTable);
  taFirm->SetIndexFieldNames(QStringLiteral("ClientName"));
  // A firm that documents or models name is refused before the question.
  SetProtocol(QStringLiteral("ID"), QStringLiteral("ClientName"),
              {QStringLiteral("Client"), QStringLiteral("IdClient"), true, adPrior,
               QStringLiteral("Вы хотите удалить \"%1\"?")});
  grList->SetColumns({{QStringLiteral("TradeName"), QStringLiteral("Торговая марка"), 139},
                      {QStringLiteral("ClientName"), QStringLiteral("Полное наименование"), 200},
                      {QStringLiteral("CountDoc"), QStringLiteral("Док."), 48},
                      {QStringLiteral("CountModel"), QStringLiteral("Мод."), 48}});
  // Column 1 is ClientName, the column the list is sorted by; change this together with the index
  // field above.
  grList->SetSortMarkers({{1, false}});
  grList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  resize(500, 400);
}

// For a new firm the key comes from the saved record, since -1 was passed in.
QVariant TFirmListDG::EditEntry(const QVariant& Key) {
  if (!TFirmEditDG::Run(Key.isValid() ? Key.toInt() : -1)) return {};
  return TFirmEditDG::Instance()->taData->FieldByName(QStringLiteral("IdClient"))->AsInteger();
}
