#pragma once

#include "dgBaseEdit.h"

class QLineEdit;
class QToolButton;
class TDBDateEdit;
class TDBEdit;
class TDBLookupComboBox;

/// The editor of one component of a device (hardware, consumable or
/// software): kind and model, numbers, dates, seller and warranty, and the
/// incoming document with position and price.
class TCompleteSetEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TCompleteSetEditDG();

  /// Edits the component, or makes one at Device when none has that key;
  /// the kind box offers the kinds of class KindType. True when saved.
  static bool Run(int CompSet, int Device, const QString& KindType);
  static TCompleteSetEditDG* Instance();

  TDBLookupComboBox* lcKind;
  QToolButton* sbKind;
  TDBLookupComboBox* lcModel;
  QToolButton* sbFindModel;
  QToolButton* sbModel;
  QLineEdit* edModelNote;
  TDBEdit* edNumberMan;
  QLineEdit* edDateManText;
  TDBDateEdit* edDateMan;
  TDBEdit* edNumberSeller;
  TDBEdit* edWarranty;
  TDBEdit* edNumberDIT;
  TDBDateEdit* edDataSet;
  TDBLookupComboBox* lcDoc;
  QToolButton* sbDoc;
  TDBEdit* dbeSpecPos;
  TDBEdit* dbeSpecPrice;
  QToolButton* btClear;
  TDataSet* spDocument;

protected:
  void Save() override;

private:
  void KindChanged();
  void ModelChanged();
  void ShowKindOf(int Kind, const QString& KindType);
  void KindCatalogue();
  void ModelCatalogue();
  void FindModel();
  void DocumentCatalogue();
  void ClearDocument();

  bool FKindSuspended = false;
};
