#pragma once

#include "dgBaseEdit.h"
#include "dgBaseList.h"

class QToolButton;
class TDBLookupComboBox;

/// The places a component has stood at, the latest first, with the button
/// that moves it to another device.
class TElementMoveListDG : public TBASEListDG {
  Q_OBJECT
public:
  TElementMoveListDG();

  /// Shows the history of the component; true when a move was added.
  static bool Run(int CompSet);
  static TElementMoveListDG* Instance();

  TDataSet* taMove;
  /// The component whose moves are shown.
  int FSet = 0;

protected:
  void InsertClicked() override;
};

/// Moves a component: the device it stands at, chosen from the devices of
/// its department or found anywhere.
class TElementMoveEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TElementMoveEditDG();

  /// True when the user stored a move of the component.
  static bool Run(int CompSet);
  static TElementMoveEditDG* Instance();

  TDBLookupComboBox* lcDevice;
  QToolButton* btFind;
  TDataSet* spDocument;

protected:
  void Save() override;
};
