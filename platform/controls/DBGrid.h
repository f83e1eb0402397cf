#pragma once

#include "DataSetModel.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

class QAbstractButton;
class QAction;
class QMenu;
class TDataSource;

/// A column of a data grid.
struct TDBGridColumn {
  TDBGridColumn() = default;
  TDBGridColumn(const QString& Field, const QString& Caption = QString(), int ColumnWidth = 0,
                Qt::Alignment Align = {}, bool IsFixed = false)
      : FieldName(Field), Title(Caption), Width(ColumnWidth), Alignment(Align), Fixed(IsFixed) {}

  QString FieldName;
  QString Title;
  int Width = 0;                // 0: as wide as the view gives
  Qt::Alignment Alignment = {}; // empty: by the field's type
  bool Fixed = false;           // the user cannot resize it
  QString FontFamily;           // empty: the grid's font
  int FontPixelSize = 0;
  QString SortField; // the field the column's sort marker orders by (empty: its own)
  bool CheckMark = false; // a true value shown as a check mark, a false one as nothing
  bool Sortable = true;   // with sorting allowed, a click on its title sorts by it
};

/// A sort marker of a column, in the order the markers were set.
struct TSortMarker {
  int Column;
  bool Descending;
};

/// The data grid: a read-only table over a data source whose current row
/// follows the data set's current record and moves it, with titles, column
/// widths, sort markers, whole-row selection and hooks for the colours and
/// fonts of single cells.

class TDBGrid : public QTableView {
  Q_OBJECT
public:
  explicit TDBGrid(QWidget* Parent = nullptr);
  ~TDBGrid() override;

  void SetDataSource(TDataSource* Source);
  TDataSource* DataSource() const { return FSource; }
  TDataSetModel* Model() const { return FModel; }
  void SetColumns(const QList<TDBGridColumn>& Columns);
  const QList<TDBGridColumn>& Columns() const { return FColumns; }
  void SetShowTitles(bool Value);
  /// Rows as high as their text (for short lists).
  void SetRowsFitText(bool Value);
  /// Columns share the view's width.
  void SetFitColumns(bool Value);
  /// The widths the columns are laid out with: a column the user resized
  /// keeps the user's width; the others fit their title and the text of the
  /// first rows from the first time the grid is shown with rows (declared
  /// widths until then), and with SetFitColumns share the view's width.
  /// DBGridWidths.cpp.

  /// Sort markers: clicking a title marks its column (a second click turns it
  /// around) when sorting is allowed; the grid only shows the markers, and
  /// announces changes.
  void SetSortingAllowed(bool Value) { FSortingAllowed = Value; }
  const QList<TSortMarker>& SortMarkers() const { return FMarkers; }
  void SetSortMarkers(const QList<TSortMarker>& Markers);

  /// The text a cell takes into a spreadsheet, from what it shows (a cell
  /// shown as a picture gives its word); none: as shown.
  std::function<QString(int Row, int Column, const QString& Shown)> OnExportText;

  /// Colours or font of one cell: called for each painted cell.
  std::function<void(int Row, int Column, QStyleOptionViewItem& Option)> OnCellStyle;

  /// A key that runs the grid's command where its toolbar has one (Insert
  /// adds, Delete deletes), while that command is enabled. Enter does what
  /// a double click does.
  void BindKey(Qt::Key Key, QAction* Action);
  void BindKey(Qt::Key Key, QAbstractButton* Button);

  /// Moves to the next row (after the current one, from the top after the
  /// last) whose shown text contains Text, letter case ignored; false when none does.
  bool FindText(const QString& Text);

  // Taking a list into a spreadsheet (GridExport.cpp).
  /// The titles and the given rows of the visible columns, as shown, one
  /// line a row; cells holding the separator, a quote or a line break are
  /// quoted, their quotes doubled.
  QString RowsText(const QList<int>& Rows, QChar Separator) const;
  /// "Копировать": the selected rows, tab-separated, titles first, to the clipboard.
  void CopyRows();
  /// "Сохранить как CSV…": every row, UTF-8; false with the reason when the file cannot be written.
  bool SaveCsv(const QString& Path, QString& Error) const;
  /// Adds "Копировать" and "Сохранить как CSV…" to a menu of the grid.
  void AddExportActions(QMenu* Menu);
  /// An action of the grid's owner on the current row, shown in the grid's
  /// menu before the export's; AboutToShow runs before each showing (to
  /// enable it by the current row).
  void AddMenuAction(QAction* Action, std::function<void()> AboutToShow = {});

Q_SIGNALS:
  /// A data source was given: the grid has a new model.
  void DataSourceChanged();
  void SortMarkersChanged();
  void TitleClicked(int Column);
  void RowDoubleClicked(int Row);

protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  class TDelegate;
  QHash<int, std::function<bool()>> FKeys; // runs the key's command; false when disabled
  QList<QPair<QAction*, std::function<void()>>> FMenuActions;
  void FollowRecord(int Row);
  void ApplyWidths();
  void WatchUserWidths();
  /// Measures the columns' contents once, when the grid is shown with rows;
  /// true when it measured.
  bool FitOnce();
  int ContentWidth(int Column) const;
  void ShowMarkers();

  TDataSource* FSource = nullptr;
  TDataSetModel* FModel = nullptr;
  QList<TDBGridColumn> FColumns;
  QList<TSortMarker> FMarkers;
  bool FSortingAllowed = false;
  bool FFitColumns = false;
  std::vector<int> FFitted;   // each column's contents' width; empty until measured
  QHash<int, int> FUserWidths; // the columns the user resized
  bool FApplying = false;      // the grid itself resizes columns
  bool FHeaderPressed = false; // a mouse button is down on the titles
  bool FFollowing = false;
};
