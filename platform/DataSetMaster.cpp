// Master–detail: a detail data set follows its master's current record.
#include "DataSetMaster.h"

#include "DataSource.h"
#include "Exceptions.h"

// A null source destroys the link, and with it the note that the master closed this data set. An
// existing link is reused, and moving it to another source calls MasterChanged at once.
void TDataSet::SetMasterSource(TDataSource* Source) {
  if (!Source) {
    FMasterLink.reset();
    return;
  }
  if (!FMasterLink) FMasterLink = std::make_unique<TMasterLink>(this);
  FMasterLink->SetDataSource(Source);
}

TDataSource* TDataSet::MasterSource() const {
  return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

// A leading @ is dropped to find the field, so @Id takes the master's Id. A closed master gives
// null; a parameter with no matching field keeps its value.
void TDataSet::ApplyMasterParams() {
  TDataSet* Master = MasterSource() ? MasterSource()->DataSet() : nullptr;
  if (!Master) return;
  for (int I = 0; I < FParameters.Count(); ++I) {
    TParameter& P = FParameters[I];
    const QString Name = P.Name().startsWith(QLatin1Char('@')) ? P.Name().mid(1) : P.Name();
    if (TField* F = Master->FindField(Name)) P.SetValue(Master->Active() ? F->Value() : VarNull());
  }
}

// A null Field compares every linked parameter, otherwise only those linked to that field. A
// detail closed by other means stays closed: only FClosedByMaster lets it reopen here.
void TDataSet::MasterChanged(TField* Field) {
  TDataSet* Master = MasterSource() ? MasterSource()->DataSet() : nullptr;
  if (!Master) return;
  if (!Master->Active()) {
    if (Active()) {
      Close();
      FMasterLink->FClosedByMaster = true;
    }
    return;
  }
  if (!Active()) {
    if (FMasterLink->FClosedByMaster) {
      FMasterLink->FClosedByMaster = false;
      Open();
    }
    return;
  }
  // Re-query only when a linked value really changed.
  bool Differs = false;
  for (int I = 0; I < FParameters.Count(); ++I) {
    const TParameter& P = FParameters[I];
    const QString Name = P.Name().startsWith(QLatin1Char('@')) ? P.Name().mid(1) : P.Name();
    TField* F = Master->FindField(Name);
    if (!F || (Field && Field != F)) continue;
    // Two clear values count as equal, so moving between master rows without a key does not
    // re-query.
    if (!VarSameValue(P.Value(), F->Value()) && !(VarIsClear(P.Value()) && VarIsClear(F->Value())))
      Differs = true;
  }
  if (Differs) Requery();
}
