#pragma once

#include <QList>
#include <QObject>

class TDataSet;
class TDataLink;
class TField;

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deUpdateState,
  deUpdateRecord,
  deActiveChange,
};

/// Joins a data set to the controls and grids that show it, and carries its
/// data-change and state-change events to the forms.
class TDataSource : public QObject {
  Q_OBJECT
public:
  explicit TDataSource(QObject* AOwner = nullptr);
  ~TDataSource() override;

  void SetDataSet(TDataSet* DataSet);
  TDataSet* DataSet() const { return FDataSet; }

  // Called by the data set.
  void DataEvent(TDataEvent Event, TField* Field);
  void BeginReset();
  void EndReset();
  void BeginInsertRows(int Row, int Count);
  void EndInsertRows();
  void BeginRemoveRow(int Row);
  void EndRemoveRow();

Q_SIGNALS:
  /// A field (Field set) or the record changed, the data set scrolled or reloaded.
  void DataChange(TField* Field);
  /// The data set's state changed (also on open and close).
  void StateChange();
  /// Before posting.
  void UpdateData();

private:
  friend class TDataLink;
  void AddLink(TDataLink* Link) { FLinks.append(Link); }
  void RemoveLink(TDataLink* Link) { FLinks.removeAll(Link); }

  TDataSet* FDataSet = nullptr;
  QList<TDataLink*> FLinks;
};
