#pragma once

#include "dgBaseFind.h"

/// The search of kinds by name.
class TKindFindDG : public TBASEFindDG {
  Q_OBJECT
public:
  TKindFindDG();
  /// True when a kind was chosen; it stays current in taFind (ID, KindType).
  static bool Run(TField* Field);
  static TKindFindDG* Instance();
};
