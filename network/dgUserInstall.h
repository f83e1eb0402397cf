#pragma once

#include "dgBaseList.h"

class QToolButton;
class TDataSet;

/// The configuration sheet of a user's computer: headed groups of lines with
/// their done marks, made from the default the first time a card's sheet is
/// opened, and printed as a report page.
class TUserInstallDG : public TBASEListDG {
  Q_OBJECT
public:
  TUserInstallDG();

  /// Shows the card's sheet, making it first when the card has none; the
  /// dialog's result.
  static int Run(int ID);
  static TUserInstallDG* Instance();

  TDataSet *taUser, *spInsert;
  QToolButton* btPrint;

private:
  void InsertInstall(int ID);
  void RefreshInstall(int ID);
  void Print();
};
