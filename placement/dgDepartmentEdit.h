#pragma once

#include "dgBaseEdit.h"
#include "dgBaseFind.h"

class QToolButton;
class TDBEdit;
class TDBLookupComboBox;

/// The editor of a department: its higher department, name and additional names.
class TDepartmentEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TDepartmentEditDG();
  /// Edits department Dprt, or makes one under Higher; true when saved.
  static bool Run(int Dprt, int Higher);
  static TDepartmentEditDG* Instance();

  TDBLookupComboBox* cbHight;
  QToolButton* btFind;
  TDBEdit* edName;
  TDBEdit* edSynonym;
};

/// The search of departments by name and additional names.
class TDepartmentFindDG : public TBASEFindDG {
  Q_OBJECT
public:
  TDepartmentFindDG();
  static bool Run(TField* Field);
  static TDepartmentFindDG* Instance();
};
