/*
 * Presents a data set's records and fields as the rows and columns of a Qt table. ResolveColumns
 * maps table columns to field indexes, and data, headerData and ColumnField read through that map,
 * so it is rebuilt inside a model reset when the columns or fields may have changed. The data
 * link's notifications are passed on as Qt model signals, with FResetDepth folding nested resets
 * into one. Begin and End calls must come in pairs around the change they announce.
 */
#include "DataSetModel.h"

#include "DataSet.h"
#include "DataSource.h"
#include "FormatSettings.h"
#include "Variant.h"

TDataSetModel::TDataSetModel(TDataSource* Source, QObject* Parent) : QAbstractTableModel(Parent) {
  // FColumns is still empty here, so the visible fields serve as columns until SetColumns is
  // called; without a data set there are no columns yet.
  SetDataSource(Source);
  ResolveColumns();
}

TDataSetModel::~TDataSetModel() = default;

TDataSet* TDataSetModel::DataSet() const {
  return TDataLink::DataSource() ? TDataLink::DataSource()->DataSet() : nullptr;
}

void TDataSetModel::SetColumns(const QList<TGridColumn>& Columns) {
  beginResetModel();
  FColumns = Columns;
  ResolveColumns();
  endResetModel();
}

void TDataSetModel::ResolveColumns() {
  FFieldIndex.clear();
  TDataSet* D = DataSet();
  if (FColumns.isEmpty() && D) {
    // Without declared columns, the visible fields are the columns.
    for (int I = 0; I < D->FieldCount(); ++I)
      if (D->Fields(I)->Visible()) FFieldIndex.append(I);
    return;
  }
  for (const TGridColumn& C : std::as_const(FColumns)) {
    TField* F = D ? D->FindField(C.FieldName) : nullptr;
    // An absent field still takes its place, so FFieldIndex and FColumns stay in step: three
    // columns with the second unknown might give 0, -1, 4.
    FFieldIndex.append(F ? F->Index() : -1);
  }
}

TField* TDataSetModel::ColumnField(int Column) const {
  TDataSet* D = DataSet();
  // The map may be older than the data set's present fields, so the stored index is checked
  // against FieldCount as well.
  if (!D || Column < 0 || Column >= FFieldIndex.size() || FFieldIndex[Column] < 0 ||
      FFieldIndex[Column] >= D->FieldCount())
    return nullptr;
  return D->Fields(FFieldIndex[Column]);
}

int TDataSetModel::CurrentRow() const {
  TDataSet* D = DataSet();
  // RecNo counts from 1 and rows from 0: record 1 is row 0.
  return D && D->Active() ? D->RecNo() - 1 : -1;
}

void TDataSetModel::SetCurrentRow(int Row) {
  TDataSet* D = DataSet();
  // Stopping when the row is already current ends the echo between the view and the data set.
  if (!D || !D->Active() || Row < 0 || Row >= D->RecordCount() || Row == D->RecNo() - 1) return;
  D->SetRecNo(Row + 1);
}

int TDataSetModel::rowCount(const QModelIndex& Parent) const {
  // A valid parent is a cell, and cells of a table have no children.
  if (Parent.isValid()) return 0;
  TDataSet* D = DataSet();
  return D ? D->RecordCount() : 0;
}

bool TDataSetModel::canFetchMore(const QModelIndex& Parent) const {
  TDataSet* D = DataSet();
  return !Parent.isValid() && D && D->CanFetchMore() && D->State() == dsBrowse;
}

void TDataSetModel::fetchMore(const QModelIndex& Parent) {
  if (!canFetchMore(Parent)) return;
  try {
    DataSet()->FetchMore();
  } catch (...) {
    // The view asks from inside its own event handling, which an exception
    // must not cross: the failure is told as the program tells any other.
    QMetaObject::invokeMethod(
        this, [E = std::current_exception()] { std::rethrow_exception(E); },
        Qt::QueuedConnection);
  }
}

int TDataSetModel::columnCount(const QModelIndex& Parent) const {
  return Parent.isValid() ? 0 : int(FFieldIndex.size());
}

QVariant TDataSetModel::data(const QModelIndex& Index, int Role) const {
  if (!Index.isValid() || Index.row() >= rowCount() || Index.column() >= columnCount())
    return QVariant();
  TField* F = ColumnField(Index.column());
  if (!F) return QVariant();
  TDataSet* D = DataSet();
  switch (Role) {
  case Qt::DisplayRole:
    if (Index.column() < FColumns.size() && FColumns[Index.column()].CheckMark) {
      // A null value is tested before toBool and shows as blank, just like false.
      const QVariant V = D->RowValue(Index.row(), F->Index());
      return !VarIsClear(V) && V.toBool() ? QStringLiteral("✓") : QString();
    }
    return F->ShownText(D->RowValue(Index.row(), F->Index()));
  case Qt::EditRole: {
    const QVariant V = D->RowValue(Index.row(), F->Index());
    return VarIsClear(V) ? QVariant() : V;
  }
  case Qt::TextAlignmentRole:
    if (IsNumericType(F->DataType())) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  default:
    return QVariant();
  }
}

// A column's heading is its own title, else the field's label, else the declared field name, so a
// column whose field is absent still has one.
QVariant TDataSetModel::headerData(int Section, Qt::Orientation Orientation, int Role) const {
  if (Role != Qt::DisplayRole) return QAbstractTableModel::headerData(Section, Orientation, Role);
  if (Orientation == Qt::Vertical) return Section + 1;
  if (Section < 0 || Section >= columnCount()) return QVariant();
  if (Section < FColumns.size() && !FColumns[Section].Title.isEmpty())
    return FColumns[Section].Title;
  if (TField* F = ColumnField(Section)) return F->DisplayLabel();
  return Section < FColumns.size() ? FColumns[Section].FieldName : QString();
}

void TDataSetModel::ActiveChanged() {
  // A new data set or a reopened one may bring other fields.
  if (FResetDepth == 0) {
    // Within an outer reset this is skipped, because EndReset resolves the columns itself.
    beginResetModel();
    ResolveColumns();
    endResetModel();
  }
  Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::DataSetChanged() {
  // An empty table has no corner cells: rowCount() - 1 would be -1.
  if (rowCount() > 0 && columnCount() > 0)
    Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::DataSetScrolled() {
  Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::RecordChanged(TField*) {
  const int Row = CurrentRow();
  if (Row >= 0 && Row < rowCount() && columnCount() > 0)
    Q_EMIT dataChanged(index(Row, 0), index(Row, columnCount() - 1));
}

void TDataSetModel::EditingChanged() {
  RecordChanged(nullptr);
}

void TDataSetModel::BeginReset() {
  // Two nested calls take the depth from 0 to 2, but the first alone starts the Qt reset; the
  // matching EndReset calls finish it when the depth is back at 0.
  if (FResetDepth++ == 0) beginResetModel();
}

void TDataSetModel::EndReset() {
  if (FResetDepth == 0 || --FResetDepth > 0) return;
  // Resolved before the reset ends, since views read the new columns as soon as it does.
  ResolveColumns();
  endResetModel();
  Q_EMIT CurrentRowChanged(CurrentRow());
}

void TDataSetModel::BeginInsertRows(int Row, int Count) {
  // Qt takes the last row inclusively: 3 rows at row 5 are 5 to 7.
  beginInsertRows(QModelIndex(), Row, Row + Count - 1);
}

void TDataSetModel::EndInsertRows() {
  endInsertRows();
}

void TDataSetModel::BeginRemoveRow(int Row) {
  beginRemoveRows(QModelIndex(), Row, Row);
}

void TDataSetModel::EndRemoveRow() {
  endRemoveRows();
}
