/*
 * Relays a data set's events to the links attached to a source, then to the source's own signals.
 * A link registers through SetDataSource, and the source registers with its data set through
 * SetDataSet. Changes to the rows arrive as begin and end pairs around the change, other events
 * through DataEvent. Destroying a link or a source detaches it first, so neither side keeps a
 * pointer to it.
 */
#include "DataSource.h"

#include "DataLink.h"
#include "DataSet.h"

#include <QSignalBlocker>

TDataLink::~TDataLink() {
  // The derived part is already gone here, so the ActiveChanged call reaches the base version, not
  // an override.
  SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* Source) {
  if (FDataSource == Source) return;
  if (FDataSource) FDataSource->RemoveLink(this);
  FDataSource = Source;
  if (FDataSource) FDataSource->AddLink(this);
  ActiveChanged();
}

TDataSource::TDataSource(QObject* AOwner) : QObject(AOwner) {}

TDataSource::~TDataSource() {
  // The owner may be half destroyed by now: its handlers hear nothing more.
  const QSignalBlocker Quiet(this);
  SetDataSet(nullptr);
  // Each link removes itself from FLinks while being detached, so the loop needs a copy.
  const QList<TDataLink*> Links = FLinks;
  for (TDataLink* L : Links)
    L->SetDataSource(nullptr);
}

// Links begin the reset while the old data set is still in place and end it with the new one set;
// deActiveChange follows only then, so handlers already see the new data set.
void TDataSource::SetDataSet(TDataSet* DataSet) {
  if (FDataSet == DataSet) return;
  for (TDataLink* L : std::as_const(FLinks))
    L->BeginReset();
  if (FDataSet) FDataSet->RemoveDataSource(this);
  FDataSet = DataSet;
  if (FDataSet) FDataSet->AddDataSource(this);
  for (TDataLink* L : std::as_const(FLinks))
    L->EndReset();
  DataEvent(deActiveChange, nullptr);
}

void TDataSource::DataEvent(TDataEvent Event, TField* Field) {
  // A link may drop itself while handling; walk a copy.
  const QList<TDataLink*> Links = FLinks;
  switch (Event) {
  case deFieldChange:
    for (TDataLink* L : Links)
      L->RecordChanged(Field);
    Q_EMIT DataChange(Field);
    break;
  case deRecordChange:
    for (TDataLink* L : Links)
      L->RecordChanged(nullptr);
    Q_EMIT DataChange(nullptr);
    break;
  case deDataSetChange:
    for (TDataLink* L : Links)
      L->DataSetChanged();
    Q_EMIT DataChange(nullptr);
    break;
  case deDataSetScroll:
    for (TDataLink* L : Links)
      L->DataSetScrolled();
    Q_EMIT DataChange(nullptr);
    break;
  case deUpdateState:
    for (TDataLink* L : Links)
      L->EditingChanged();
    Q_EMIT StateChange();
    break;
  case deUpdateRecord:
    for (TDataLink* L : Links)
      L->UpdateData();
    Q_EMIT UpdateData();
    break;
  case deActiveChange:
    for (TDataLink* L : Links)
      L->ActiveChanged();
    Q_EMIT StateChange();
    Q_EMIT DataChange(nullptr);
    break;
  }
}

// This and the calls below walk FLinks itself, not a copy, so a link must not attach or detach
// while handling them.
void TDataSource::BeginReset() {
  for (TDataLink* L : std::as_const(FLinks))
    L->BeginReset();
}

void TDataSource::EndReset() {
  for (TDataLink* L : std::as_const(FLinks))
    L->EndReset();
}

void TDataSource::BeginInsertRows(int Row, int Count) {
  for (TDataLink* L : std::as_const(FLinks))
    L->BeginInsertRows(Row, Count);
}

void TDataSource::EndInsertRows() {
  for (TDataLink* L : std::as_const(FLinks))
    L->EndInsertRows();
}

void TDataSource::BeginRemoveRow(int Row) {
  for (TDataLink* L : std::as_const(FLinks))
    L->BeginRemoveRow(Row);
}

void TDataSource::EndRemoveRow() {
  for (TDataLink* L : std::as_const(FLinks))
    L->EndRemoveRow();
}
