/*
 * Turns the events of a master's source into MasterChanged calls on the detail, which owns this
 * link and is held here by plain pointer.
 */
#pragma once

#include "DataLink.h"
#include "DataSet.h"

/// Follows the master's current record for a detail data set.
class TMasterLink : public TDataLink {
public:
  explicit TMasterLink(TDataSet* Detail) : FDetail(Detail) {}

  void ActiveChanged() override { FDetail->MasterChanged(nullptr); }
  void DataSetChanged() override { FDetail->MasterChanged(nullptr); }
  void DataSetScrolled() override { FDetail->MasterChanged(nullptr); }
  void RecordChanged(TField* Field) override {
    // A null Field, sent for deRecordChange, is not passed on.
    if (Field) FDetail->MasterChanged(Field);
  }

  bool FClosedByMaster = false;

private:
  TDataSet* FDetail;
};
