#pragma once

#include "dgBaseList.h"

class QDate;
class QDateEdit;
class TDataSet;

/// Stands on the newest document dated on or before the date in a list
/// ordered newest first (column DocDate), or on the last when every document
/// is later; from the top when the current one is older than the date.
void SeekDocumentDate(TDataSet* Documents, const QDate& Date);

/// The incoming documents, newest first, with a search by date; added,
/// changed, deleted and picked into a component.
class TDocumentListDG : public TCatalogueListDG<TDocumentListDG> {
  Q_OBJECT
public:
  TDocumentListDG();

  /// Opens at the document Back holds (none: the newest); Back receives the
  /// chosen document. True when "Выбрать" closed it.
  static bool Run(TField* Back);

  TDataSet* taDoc;
  QDateEdit* edDateFind;

  /// Stands on the newest document dated on or before the date, or on the
  /// last when every document is later.
  void SearchDate(const QDate& Date);

protected:
  QVariant EditEntry(const QVariant& Key) override;
};
