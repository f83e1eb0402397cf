#pragma once

#include "dgBaseEdit.h"

class QToolButton;
class TDBEdit;
class TDBLookupComboBox;
class TDBText;

/// The editor of a firm (a producer or a supplier): its trademark and full
/// name, with the counts of documents and models that name it.
class TFirmEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TFirmEditDG();

  /// Edits the firm, or makes one when none has that key; true when saved
  /// (taData then holds the saved firm).
  static bool Run(int Firm);
  static TFirmEditDG* Instance();

  TDBLookupComboBox* cbTrade;
  QToolButton* sbModel;
  TDBEdit* edName;
  QToolButton* btQuotes;
  TDBText* edCountDoc;
  TDBText* edCountModel;

  /// "Кавычки": the selected part of the name in guillemets, then the name
  /// written to the record only when it changed.
  void Quotes();

private:
  void TrademarkCatalogue();
};
