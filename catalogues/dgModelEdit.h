#pragma once

#include "dgBaseEdit.h"

class QToolButton;
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;

/// The editor of a model: kind, producer, number, the number-only flag,
/// characteristics and note. Its name is composed by the database on save.
class TModelEditDG : public TBaseEditDG {
  Q_OBJECT
public:
  TModelEditDG();

  /// Edits the model ID, or makes a model of kind KindID when none has that
  /// key; true when saved (taData then holds the saved model).
  static bool Run(int ID, int KindID);
  static TModelEditDG* Instance();

  TDBLookupComboBox* lcKind;
  QToolButton* btKind;
  TDBLookupComboBox* lcProd;
  QToolButton* btFirm;
  TDBEdit* edNumber;
  TDBCheckBox* cbNameOnly;
  TDBEdit* edParameters;
  TDBEdit* edNote;
  TDataSet* spName;

protected:
  void Save() override;

private:
  void ShowKindsOf(int Kind);
  void KindCatalogue();
  void FirmCatalogue();
};
