#pragma once

#include "dgBaseEdit.h"

class TDBEdit;

/// The editor of a kind of document: its one-character code, typed by the
/// user and the key, and its name.
class TDocumentKindEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TDocumentKindEditDG();

  /// Edits the kind with the code, or makes one when none has it; true when
  /// saved (taData then holds the saved kind).
  static bool Run(const QString& Kind);
  static TDocumentKindEditDG* Instance();

  TDBEdit* edCode;
  TDBEdit* edName;
};
