/*
 * Shows the whole Trademark table sorted by name and leaves adding and changing to
 * TTrademarkEditDG.
 */
#include "dgTrademarkList.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "dgTrademarkEdit.h"

TTrademarkListDG::TTrademarkListDG() : taTrade(taList) {
  setObjectName(QStringLiteral("TrademarkListDG"));
  setWindowTitle(QStringLiteral("Торговая марка"));
  SetList(QStringLiteral("taTrade"), QStringLiteral("Trademark"), cmdTable);
  taTrade->SetIndexFieldNames(QStringLiteral("Name"));
  SetProtocol(QStringLiteral("ID"), QStringLiteral("Name"),
              {QStringLiteral("Trademark"), QStringLiteral("*"), false, adPrior,
               QStringLiteral("Вы хотите удалить \"%1\"?")});
  grList->SetColumns({{QStringLiteral("Name"), QStringLiteral("Торговая марка"), 139},
                      {QStringLiteral("Ranking"), QStringLiteral("Фирм"), 52, Qt::AlignCenter}});
  grList->setSelectionBehavior(QAbstractItemView::SelectItems);
  grList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  resize(300, 360);
}

QVariant TTrademarkListDG::EditEntry(const QVariant& Key) {
  // An invalid key asks for a new trademark and becomes -1, while a cancelled editor yields an
  // empty QVariant in place of a key. After a save the ID comes from the editor's taData, since
  // the caller had none for a new row.
  if (!TTrademarkEditDG::CheckRun(Key.isValid() ? Key.toInt() : -1)) return {};
  return TTrademarkEditDG::Instance()->taData->FieldByName(QStringLiteral("ID"))->AsInteger();
}
