#pragma once

#include "dgBaseEdit.h"

class TDBEdit;

/// The editor of a trademark: its name.
class TTrademarkEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TTrademarkEditDG();

  /// Edits the trademark ID, or makes one when none has that key; true when
  /// saved (taData then holds the saved trademark).
  static bool CheckRun(int ID);
  static TTrademarkEditDG* Instance();

  TDBEdit* edName;
};
