#pragma once

#include "dgBaseEdit.h"

class QLabel;
class TDBComboBox;
class TDBEdit;

/// The editor of a kind: its class, name and short name.
class TKindEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TKindEditDG();

  /// Edits the kind ID, or makes a kind of class Kind when none has that
  /// key; true when saved (taData then holds the saved kind).
  static bool Run(int ID, const QString& Kind);
  static TKindEditDG* Instance();

  TDBComboBox* cbType;
  TDBEdit* edName;
  TDBEdit* edShort;
};
