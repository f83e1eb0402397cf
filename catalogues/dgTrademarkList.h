#pragma once

#include "dgBaseList.h"

/// The trademarks catalogue: the trademarks by name with the number of firms
/// that carry each; added, changed, deleted and picked.
class TTrademarkListDG : public TCatalogueListDG<TTrademarkListDG> {
  Q_OBJECT
public:
  TTrademarkListDG();

  TDataSet* taTrade;

protected:
  QVariant EditEntry(const QVariant& Key) override;
};
