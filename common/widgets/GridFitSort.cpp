#include "GridFitSort.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"

#include <QApplication>
#include <QHeaderView>

int GridSpareHeight(TDBGrid* Grid) {
  // The row pitch as the view lays rows out: Qt draws a grid line inside its
  // row, so the pitch is the row's own height.
  const int Pitch = Grid->model() && Grid->model()->rowCount() > 0
                        ? Grid->rowHeight(0)
                        : Grid->verticalHeader()->defaultSectionSize();
  return Grid->viewport()->height() % std::max(Pitch, 1);
}

void FitGridRows(TDBGrid* Grid, QWidget* Control) {
  Control->resize(Control->width(), Control->height() - GridSpareHeight(Grid));
}

void ApplyGridSort(TDBGrid* Grid) {
  TDataSet* D = Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
  if (!D) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QString Order;
  for (const TSortMarker& M : Grid->SortMarkers()) {
    if (M.Column < 0 || M.Column >= Grid->Columns().size()) continue;
    const TDBGridColumn& C = Grid->Columns()[M.Column];
    Order += (C.SortField.isEmpty() ? C.FieldName : C.SortField) +
             (M.Descending ? QStringLiteral(" DESC") : QString()) + QLatin1Char(';');
  }
  try {
    D->SetIndexFieldNames(Order);
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}
