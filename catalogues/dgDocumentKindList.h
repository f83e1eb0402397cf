#pragma once

#include "dgBaseList.h"

/// The kinds of incoming documents, the most used first; added, changed,
/// deleted while unused and picked.
class TDocumentKindListDG : public TCatalogueListDG<TDocumentKindListDG> {
  Q_OBJECT
public:
  TDocumentKindListDG();

  /// Opens at the first kind; InField, when given, receives the chosen code.
  static bool Run(TField* InField);

  TDataSet* taKind;

protected:
  QVariant EditEntry(const QVariant& Key) override;
};
