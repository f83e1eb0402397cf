#pragma once

#include "dgBaseFind.h"

/// The search of models by name, number, characteristics and producer.
class TModelFindDG : public TBASEFindDG {
  Q_OBJECT
public:
  TModelFindDG();
  /// True when a model was chosen; it stays current in taFind (ID, Kind, KindType).
  static bool Run(TField* Field);
  static TModelFindDG* Instance();
};
