#pragma once

#include "dgBaseEdit.h"
#include "dgBaseFind.h"

class QToolButton;
class TDBCheckBox;
class TDBComboBox;
class TDBDateEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDBMemo;

/// The editor of a device: its workplace, kind, name, numbers, network name,
/// use state and maintenance marks.
class TDeviceEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TDeviceEditDG();
  /// Edits device Device, or makes one at workplace Place; true when saved.
  static bool Run(int Device, int Place);
  static TDeviceEditDG* Instance();

  TDBLookupComboBox* lcWork;
  QToolButton* btFind;
  TDBLookupComboBox* lcKind;
  QToolButton* btKind;
  TDBEdit* edName;
  TDBEdit* edNumb;
  TDBEdit* edDepr;
  TDBEdit* edDomain;
  TDBComboBox* cbUsed;
  TDBCheckBox* cbPreventionNeed;
  TDBDateEdit* edPrevention;
  TDBCheckBox* cbPreventionExpress;
  TDBCheckBox* cbReport;
  TDBMemo* moDescription;

private:
  void FindWorkplace();
  void KindCatalogue();
};

/// The search of devices by name, kind, numbers, network name and place.
class TDeviceFindDG : public TBASEFindDG {
  Q_OBJECT
public:
  TDeviceFindDG();
  static bool Run(TField* Field);
  static TDeviceFindDG* Instance();

protected:
  /// The device list of the lookup module gets the chosen device before it arrives in the field.
  void BeforeChoose() override;
};
