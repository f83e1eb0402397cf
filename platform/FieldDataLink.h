#pragma once

#include "DataLink.h"

#include <QString>
#include <functional>

class TDataSet;
class TField;

/// The link of a data-aware control to one field of a data source's data
/// set: it finds the field again whenever the data set opens or changes its
/// fields, and tells the control when the value may have changed.
class TFieldDataLink : public TDataLink {
public:
  /// What the control does when it must show the field's value again.
  std::function<void()> OnDataChange;
  /// Before a post: the control writes what the user is still typing.
  std::function<void()> OnUpdateData;
  /// The data set's state changed (editing began or ended).
  std::function<void()> OnEditingChange;

  void SetFieldName(const QString& Name);
  const QString& FieldName() const { return FFieldName; }
  /// The field, or nullptr while the data set is closed or lacks it.
  TField* Field() const { return FField; }
  TDataSet* DataSet() const;
  /// Puts the data set into editing (inserting into an empty one) so that the
  /// control may write its field; false when it cannot be edited.
  bool Edit();

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled() override;
  void RecordChanged(TField* Field) override;
  void EditingChanged() override;
  void UpdateData() override;
  void EndReset() override;

private:
  void Resolve();
  void Changed();

  QString FFieldName;
  TField* FField = nullptr;
};
