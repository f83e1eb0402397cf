#pragma once

#include "dgBaseEdit.h"

class QToolButton;
class TDBDateEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;

/// The editor of an incoming document's header: kind, number, date, supplier
/// and note. A new document gets kind "N" and today's date when its first
/// change starts it; the date is stored without a time of day.
class TDocumentEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TDocumentEditDG();

  /// Edits the document, or starts a new one at the first change when none
  /// has that key; true when saved (taData then holds the saved document).
  static bool Run(int Doc);
  static TDocumentEditDG* Instance();

  TDBLookupComboBox* lcKind;
  TDBEdit* edNumber;
  TDBDateEdit* edDate;
  TDBLookupComboBox* lcProd;
  QToolButton* sbFind;
  QToolButton* sbProd;
  TDBMemo* meNote;

private:
  void FirmCatalogue();
  /// The supplier list, with the document's own firm.
  void ReloadSuppliers();
};
