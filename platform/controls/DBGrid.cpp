/*
 * Keeps a table view's current row and a data set's current record in step, and handles title
 * clicks, key commands and text search. SetDataSource builds a fresh model and wires its signals:
 * a record change reaches the selection through FollowRecord, and a row picked in the view goes
 * back through SetCurrentRow. Column definitions and sort markers are held by the grid, so they
 * outlast a change of model. Rows are not reordered here: a title click only changes the markers
 * and emits a signal.
 */
#include "DBGrid.h"

#include "DataSet.h"
#include "DataSource.h"

#include <QAbstractButton>
#include <QAction>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QScrollBar>

/// Paints cells with the column's alignment and font, then the grid's own hook.
class TDBGrid::TDelegate : public QStyledItemDelegate {
public:
  explicit TDelegate(TDBGrid* Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}

protected:
  void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override {
    QStyledItemDelegate::initStyleOption(Option, Index);
    if (Index.column() < FGrid->FColumns.size()) {
      const TDBGridColumn& C = FGrid->FColumns[Index.column()];
      if (C.Alignment) Option->displayAlignment = C.Alignment;
      if (!C.FontFamily.isEmpty() || C.FontPixelSize > 0) {
        if (!C.FontFamily.isEmpty()) Option->font.setFamily(C.FontFamily);
        if (C.FontPixelSize > 0) Option->font.setPixelSize(C.FontPixelSize);
      }
    }
    // Runs last, so the hook can override the column's alignment and font.
    if (FGrid->OnCellStyle) FGrid->OnCellStyle(Index.row(), Index.column(), *Option);
  }

private:
  TDBGrid* FGrid;
};

TDBGrid::TDBGrid(QWidget* Parent) : QTableView(Parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setWordWrap(true);
  setItemDelegate(new TDelegate(this));
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  WatchUserWidths();
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int Column) {
    Q_EMIT TitleClicked(Column);
    if (!FSortingAllowed || (Column < FColumns.size() && !FColumns[Column].Sortable)) return;
    QList<TSortMarker> Markers = FMarkers;
    auto It = std::find_if(Markers.begin(), Markers.end(),
                           [&](const TSortMarker& M) { return M.Column == Column; });
    // A marked column flips in place and the other markers stay; an unmarked one replaces the
    // whole list, ascending. With columns 2 and 0 marked ascending, clicking 0 turns only 0 to
    // descending, while clicking 1 leaves 1 as the sole marker.
    if (It != Markers.end())
      It->Descending = !It->Descending;
    else
      Markers = {{Column, false}};
    SetSortMarkers(Markers);
  });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& Index) { Q_EMIT RowDoubleClicked(Index.row()); });
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(TDataSource* Source) {
  FSource = Source;
  auto* Old = FModel;
  FModel = new TDataSetModel(Source, this);
  QList<TGridColumn> Columns;
  for (const TDBGridColumn& C : std::as_const(FColumns))
    Columns.append({C.FieldName, C.Title, C.CheckMark});
  if (!Columns.isEmpty()) FModel->SetColumns(Columns);
  // The view moves to the new model before the old one is deleted. setModel also makes a new
  // selection model, so currentRowChanged has to be connected after it, for each source.
  setModel(FModel);
  delete Old;
  connect(FModel, &TDataSetModel::CurrentRowChanged, this, [this](int Row) { FollowRecord(Row); });
  connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
    FitOnce();
    ApplyWidths();
    FollowRecord(FModel->CurrentRow());
  });
  connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] {
    // Rows that arrive after the grid was shown empty are measured here; once FFitted is filled,
    // later inserts leave the widths alone.
    if (FFitted.empty() && FitOnce()) ApplyWidths();
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) {
            if (!FFollowing && Current.isValid()) FModel->SetCurrentRow(Current.row());
          });
  ApplyWidths();
  FollowRecord(FModel->CurrentRow());
  Q_EMIT DataSourceChanged();
}

void TDBGrid::SetColumns(const QList<TDBGridColumn>& Columns) {
  FColumns = Columns;
  if (FModel) {
    QList<TGridColumn> Model;
    for (const TDBGridColumn& C : std::as_const(FColumns))
      Model.append({C.FieldName, C.Title, C.CheckMark});
    FModel->SetColumns(Model);
  }
  ApplyWidths();
}

void TDBGrid::SetShowTitles(bool Value) {
  horizontalHeader()->setVisible(Value);
}

void TDBGrid::SetRowsFitText(bool Value) {
  verticalHeader()->setSectionResizeMode(Value ? QHeaderView::ResizeToContents
                                               : QHeaderView::Interactive);
}

void TDBGrid::SetFitColumns(bool Value) {
  FFitColumns = Value;
  ApplyWidths();
}

void TDBGrid::FollowRecord(int Row) {
  if (!FModel || !selectionModel()) return;
  // Moving the current index emits currentRowChanged; the flag keeps that handler from sending the
  // row back to the model.
  FFollowing = true;
  if (Row < 0 || Row >= FModel->rowCount()) {
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  } else {
    // The current column is kept, so following a record does not jump sideways; with no current
    // cell column() is -1 and becomes 0.
    const QModelIndex Index = FModel->index(Row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(Index);
  }
  FFollowing = false;
}

void TDBGrid::SetSortMarkers(const QList<TSortMarker>& Markers) {
  FMarkers = Markers;
  ShowMarkers();
  Q_EMIT SortMarkersChanged();
}

void TDBGrid::ShowMarkers() {
  QHeaderView* H = horizontalHeader();
  if (FMarkers.isEmpty()) {
    H->setSortIndicatorShown(false);
    return;
  }
  // The header shows one marker: the last one set.
  H->setSortIndicatorShown(true);
  H->setSortIndicator(FMarkers.last().Column,
                      FMarkers.last().Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool TDBGrid::FindText(const QString& Text) {
  if (!FModel || Text.isEmpty()) return false;
  const int Rows = FModel->rowCount();
  const int Start = FModel->CurrentRow();
  for (int Step = 1; Step <= Rows; ++Step) {
    // Wraps round and tries the current row last: with 5 rows and row 3 current the order is 4, 0,
    // 1, 2, 3. A current row of -1 starts the search at 0, and with no rows the loop is not
    // entered, so the remainder never divides by zero.
    const int Row = (Start + Step) % Rows;
    for (int C = 0; C < FModel->columnCount(); ++C)
      if (FModel->index(Row, C).data().toString().contains(Text, Qt::CaseInsensitive)) {
        FModel->SetCurrentRow(Row);
        return true;
      }
  }
  return false;
}

void TDBGrid::BindKey(Qt::Key Key, QAction* Action) {
  // The lambda holds a bare pointer, so the action must outlive the binding. Binding the same key
  // again replaces the earlier command.
  FKeys.insert(Key, [Action] {
    if (!Action->isEnabled()) return false;
    Action->trigger();
    return true;
  });
}

void TDBGrid::BindKey(Qt::Key Key, QAbstractButton* Button) {
  FKeys.insert(Key, [Button] {
    if (!Button->isEnabled() || !Button->isVisible()) return false;
    Button->click();
    return true;
  });
}

void TDBGrid::keyPressEvent(QKeyEvent* Event) {
  // The keypad's Enter carries KeypadModifier, so it has to be let in beside plain keys; other
  // modifiers skip the bound commands.
  if (Event->modifiers() == Qt::NoModifier || Event->modifiers() == Qt::KeypadModifier) {
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
      Q_EMIT RowDoubleClicked(currentIndex().row());
      return;
    }
    // A disabled command returns false, and the key then gets its usual handling in the view.
    if (const auto Command = FKeys.constFind(Event->key()); Command != FKeys.constEnd() && (*Command)())
      return;
  }
  if (Event->matches(QKeySequence::Find)) {
    bool Ok = false;
    const QString Text = QInputDialog::getText(
        this, QStringLiteral("Поиск"), QStringLiteral("Найти:"), QLineEdit::Normal, QString(), &Ok);
    if (Ok) FindText(Text);
    return;
  }
  QTableView::keyPressEvent(Event);
}
