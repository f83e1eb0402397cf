#pragma once

#include "dgBaseEdit.h"
#include "dgBaseFind.h"

class QToolButton;
class TDBEdit;
class TDBLookupComboBox;

/// The editor of a workplace: its department, name, additional names, user and telephone.
class TWorkplaceEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TWorkplaceEditDG();
  /// Edits workplace Work, or makes one in department Dprt; true when saved.
  static bool Run(int Work, int Dprt);
  static TWorkplaceEditDG* Instance();

  TDBLookupComboBox* lcHigher;
  QToolButton* btFind;
  TDBEdit* edName;
  TDBEdit* edSynonym;
  TDBLookupComboBox* lcUser;
  TDBEdit* edPhone;
};

/// The search of workplaces by name, additional names, telephone and user;
/// "Добавить" makes a workplace and searches again.
class TWorkplaceFindDG : public TBASEFindDG {
  Q_OBJECT
public:
  TWorkplaceFindDG();
  static bool Run(TField* Field);
  static TWorkplaceFindDG* Instance();

protected:
  void InsertClicked() override;
};
