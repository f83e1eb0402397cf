#pragma once

#include "dgBaseList.h"

/// The firms catalogue: producers and suppliers with their trademark and how
/// many documents and models name each; added, changed, deleted and picked.
class TFirmListDG : public TCatalogueListDG<TFirmListDG> {
  Q_OBJECT
public:
  TFirmListDG();

  TDataSet* taFirm;

protected:
  QVariant EditEntry(const QVariant& Key) override;
};
