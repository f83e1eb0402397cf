/*
 * Caches the field found by name and turns data source events into the control's callbacks;
 * openings, data set changes and resets look the field up again, while scrolls and record changes
 * just report.
 */
#include "FieldDataLink.h"

#include "DataSet.h"
#include "DataSource.h"

TDataSet* TFieldDataLink::DataSet() const {
  return DataSource() ? DataSource()->DataSet() : nullptr;
}

void TFieldDataLink::SetFieldName(const QString& Name) {
  FFieldName = Name;
  Resolve();
  Changed();
}

void TFieldDataLink::Resolve() {
  TDataSet* D = DataSet();
  FField = D && !FFieldName.isEmpty() ? D->FindField(FFieldName) : nullptr;
}

void TFieldDataLink::Changed() {
  if (OnDataChange) OnDataChange();
}

bool TFieldDataLink::Edit() {
  TDataSet* D = DataSet();
  if (!D || !D->Active() || D->ReadOnly() || !FField || FField->ReadOnly()) return false;
  // An edit or insert already under way is left as it is.
  if (D->State() != dsEdit && D->State() != dsInsert) D->Edit();
  return true;
}

void TFieldDataLink::ActiveChanged() {
  Resolve();
  Changed();
}

void TFieldDataLink::DataSetChanged() {
  Resolve();
  Changed();
}

void TFieldDataLink::DataSetScrolled() {
  Changed();
}

void TFieldDataLink::RecordChanged(TField* Field) {
  // A null Field means the whole record changed.
  if (!Field || Field == FField) Changed();
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::UpdateData() {
  if (OnUpdateData) OnUpdateData();
}

void TFieldDataLink::EndReset() {
  Resolve();
}
