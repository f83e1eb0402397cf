// The grid's column widths: fitted to the contents on first show, shared
// out with SetFitColumns, and the user's own widths kept.
#include "DBGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <numeric>

namespace {

// The rows measured: those a first screen shows, and some more.
const int MeasuredRows = 100;
const int MinWidth = 20;

// Widths that together fill Room: narrower than Room, the extra goes to the
// columns in proportion to their widths; wider, the widest columns are cut
// to one bound first, so that short columns stay whole.
void Share(std::vector<int>& W, int Room) {
  if (W.empty()) return;
  const int Total = std::accumulate(W.begin(), W.end(), 0);
  if (Total <= 0) return;
  if (Total <= Room) {
    int Left = Room - Total;
    const int Extra = Left;
    for (size_t I = 0; I + 1 < W.size(); ++I) {
      const int Add = int(qint64(Extra) * W[I] / Total);
      W[I] += Add;
      Left -= Add;
    }
    W.back() += Left;
    return;
  }
  std::vector<int> Sorted = W;
  std::sort(Sorted.begin(), Sorted.end());
  // The bound: the largest width such that the columns cut to it fit.
  int Below = 0; // the widths of the columns under the bound
  int Bound = MinWidth;
  for (size_t I = 0; I < Sorted.size(); ++I) {
    const int Rest = int(Sorted.size() - I);
    const int Candidate = (Room - Below) / Rest;
    if (Candidate <= Sorted[I]) {
      Bound = std::max(MinWidth, Candidate);
      break;
    }
    Below += Sorted[I];
    Bound = Sorted[I];
  }
  for (int& X : W)
    X = std::max(MinWidth, std::min(X, Bound));
}

} // namespace

void TDBGrid::WatchUserWidths() {
  QHeaderView* H = horizontalHeader();
  H->viewport()->installEventFilter(this);
  connect(H, &QHeaderView::sectionResized, this, [this, H](int Column, int, int Width) {
    // Only a drag or a double click on the titles is the user's.
    if (FApplying || !FHeaderPressed || H->sectionResizeMode(Column) != QHeaderView::Interactive)
      return;
    FUserWidths.insert(Column, Width);
  });
}

bool TDBGrid::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == horizontalHeader()->viewport()) {
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      FHeaderPressed = true;
      break;
    case QEvent::MouseButtonRelease:
      // The release's own handling may resize still.
      QMetaObject::invokeMethod(
          this, [this] { FHeaderPressed = false; }, Qt::QueuedConnection);
      break;
    default:
      break;
    }
  }
  return QTableView::eventFilter(Watched, Event);
}

int TDBGrid::ContentWidth(int Column) const {
  int W = horizontalHeader()->sectionSizeHint(Column);
  QStyleOptionViewItem Option;
  initViewItemOption(&Option);
  Option.features &= ~QStyleOptionViewItem::WrapText; // one line: the text whole
  const int Rows = std::min(FModel->rowCount(), MeasuredRows);
  for (int R = 0; R < Rows; ++R) {
    const QModelIndex Index = FModel->index(R, Column);
    W = std::max(W, itemDelegateForIndex(Index)->sizeHint(Option, Index).width());
  }
  return W + (showGrid() ? 1 : 0);
}

bool TDBGrid::FitOnce() {
  if (!FFitted.empty() || !FModel || !isVisible() || FModel->rowCount() == 0) return false;
  FFitted.resize(size_t(FModel->columnCount()));
  for (int I = 0; I < int(FFitted.size()); ++I)
    FFitted[size_t(I)] = ContentWidth(I);
  return true;
}

void TDBGrid::ApplyWidths() {
  QHeaderView* H = horizontalHeader();
  const int Count = FModel ? FModel->columnCount() : 0;
  if (Count == 0) return;
  const bool Fitted = int(FFitted.size()) == Count;
  FApplying = true;
  // Each column's width, and which of them share the view's width.
  std::vector<int> Width(size_t(Count), 0);
  std::vector<int> Flexible;
  int Kept = 0; // the fixed columns' and the user's widths
  const int View = viewport()->width();
  for (int I = 0; I < Count; ++I) {
    const TDBGridColumn C = I < FColumns.size() ? FColumns[I] : TDBGridColumn();
    H->setSectionResizeMode(I, C.Fixed ? QHeaderView::Fixed : QHeaderView::Interactive);
    int& W = Width[size_t(I)];
    if (C.Fixed || FUserWidths.contains(I)) {
      W = C.Fixed ? (C.Width > 0 ? C.Width : H->sectionSize(I)) : FUserWidths.value(I);
      Kept += W;
      continue;
    }
    // A long text does not take the view: it is cut at two thirds of it.
    W = Fitted ? std::min(FFitted[size_t(I)], std::max(C.Width, View * 2 / 3)) : C.Width;
    if (W > 0) Flexible.push_back(I);
  }
  if (FFitColumns && !Fitted && Flexible.empty()) {
    H->setSectionResizeMode(QHeaderView::Stretch);
    FApplying = false;
    return;
  }
  if (FFitColumns && !Flexible.empty()) {
    std::vector<int> Shared;
    for (int I : Flexible)
      Shared.push_back(Width[size_t(I)]);
    Share(Shared, std::max(View - Kept, MinWidth * int(Shared.size())));
    for (size_t K = 0; K < Flexible.size(); ++K)
      Width[size_t(Flexible[K])] = Shared[K];
  }
  for (int I = 0; I < Count; ++I)
    if (Width[size_t(I)] > 0 && H->sectionSize(I) != Width[size_t(I)])
      H->resizeSection(I, Width[size_t(I)]);
  FApplying = false;
}

void TDBGrid::resizeEvent(QResizeEvent* Event) {
  QTableView::resizeEvent(Event);
  if (FFitColumns) ApplyWidths();
}

void TDBGrid::showEvent(QShowEvent* Event) {
  QTableView::showEvent(Event);
  if (FitOnce()) ApplyWidths();
}
