#pragma once

class TField;
class TDataSource;

/// Receives a data set's news through a data source: what the grid model and
/// the data-aware controls listen to. The value events pause while the data
/// set's controls are disabled; the row-structure events never pause, because
/// an item model must always know how many rows there are.
class TDataLink {
public:
  virtual ~TDataLink();

  void SetDataSource(TDataSource* Source);
  TDataSource* DataSource() const { return FDataSource; }

  /// Opened or closed.
  virtual void ActiveChanged() {}
  /// Rows or values may all have changed (also after controls resume).
  virtual void DataSetChanged() {}
  /// Another record became current.
  virtual void DataSetScrolled() {}
  /// A field of the current record changed (Field set), or the whole record (nullptr).
  virtual void RecordChanged(TField* Field) { (void)Field; }
  /// Browse, edit or insert state changed.
  virtual void EditingChanged() {}
  /// Before a post: controls write what the user is still typing.
  virtual void UpdateData() {}

  // Row structure, in display positions.
  virtual void BeginReset() {}
  virtual void EndReset() {}
  /// Count rows from Row.
  virtual void BeginInsertRows(int Row, int Count) {
    (void)Row;
    (void)Count;
  }
  virtual void EndInsertRows() {}
  virtual void BeginRemoveRow(int Row) { (void)Row; }
  virtual void EndRemoveRow() {}

private:
  TDataSource* FDataSource = nullptr;
};
