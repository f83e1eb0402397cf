#pragma once

#include "DataLink.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

class TDataSet;
class TDataSource;

/// A column of a grid: the field it shows and its title.
struct TGridColumn {
  QString FieldName;
  QString Title;
  bool CheckMark = false; // a true value shown as "✓", a false one as nothing
};

/// The rows of a data set as a table for a Qt view. The view's current row
/// and the data set's current record follow each other: the model announces
/// the record's moves (CurrentRowChanged) and the view calls SetCurrentRow.
class TDataSetModel : public QAbstractTableModel, private TDataLink {
  Q_OBJECT
public:
  explicit TDataSetModel(TDataSource* Source, QObject* Parent = nullptr);
  ~TDataSetModel() override;

  /// The shown columns; none means every visible field.
  void SetColumns(const QList<TGridColumn>& Columns);
  const QList<TGridColumn>& Columns() const { return FColumns; }
  TDataSet* DataSet() const;
  /// The field shown in a column; nullptr when the data set lacks it.
  class TField* ColumnField(int Column) const;

  /// The current record's row, -1 when there is none.
  int CurrentRow() const;
  /// Makes the record of the row current.
  void SetCurrentRow(int Row);

  int rowCount(const QModelIndex& Parent = QModelIndex()) const override;
  /// A paged data set reads its next page when the view reaches its end.
  bool canFetchMore(const QModelIndex& Parent) const override;
  void fetchMore(const QModelIndex& Parent) override;
  int columnCount(const QModelIndex& Parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;

Q_SIGNALS:
  void CurrentRowChanged(int Row);

private:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled() override;
  void RecordChanged(TField* Field) override;
  void EditingChanged() override;
  void BeginReset() override;
  void EndReset() override;
  void BeginInsertRows(int Row, int Count) override;
  void EndInsertRows() override;
  void BeginRemoveRow(int Row) override;
  void EndRemoveRow() override;

  void ResolveColumns();

  QList<TGridColumn> FColumns;
  QList<int> FFieldIndex; // field index of each shown column, -1 when absent
  int FResetDepth = 0;
};
