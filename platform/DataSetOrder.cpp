// Client-side order of a data set's records.
#include "DataSet.h"

#include "DataSource.h"
#include "Exceptions.h"

#include <algorithm>

namespace {

// Field is the position within a buffer row; Text selects comparison without regard to case.
struct TSortKey {
  int Field;
  bool Descending;
  bool Text;
};

// Null sorts before every value, as the databases' ascending order does.
int CompareValues(const QVariant& A, const QVariant& B, bool Text) {
  const bool NA = VarIsClear(A), NB = VarIsClear(B);
  if (NA || NB) return NA == NB ? 0 : (NA ? -1 : 1);
  if (Text) return A.toString().compare(B.toString(), Qt::CaseInsensitive);
  if (A.metaType() == QMetaType::fromType<TCurrency>()) {
    const TCurrency CA = A.value<TCurrency>(), CB = B.value<TCurrency>();
    return CA < CB ? -1 : (CB < CA ? 1 : 0);
  }
  // Values that cannot be ordered count as equal, so the next key decides.
  const QPartialOrdering O = QVariant::compare(A, B);
  if (O == QPartialOrdering::Less) return -1;
  if (O == QPartialOrdering::Greater) return 1;
  return 0;
}

} // namespace

// Takes a list such as "Name; Price DESC"; an empty one brings back the result's order. While
// closed, the names are only stored. The reset is also ended on failure, so each begin has its
// end.
void TDataSet::SetIndexFieldNames(const QString& Names) {
  if (Active()) CheckBrowseMode();
  FIndexFieldNames = Names.trimmed();
  if (!Active()) return;
  NotifyBeginReset();
  try {
    ApplyOrder();
  } catch (...) {
    NotifyEndReset();
    throw;
  }
  NotifyEndReset();
  DataEvent(deDataSetChange);
}

// Sorts the row numbers in FOrder; the buffer itself does not move. All keys are resolved before
// sorting, so a failure there leaves the order as it was.
void TDataSet::ApplyOrder() {
  const int CurrentRow = CurrentBufferRow();
  std::vector<TSortKey> Keys;
  for (const QString& Part : FIndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    QString Name = Part.trimmed();
    bool Descending = false;
    if (Name.endsWith(QStringLiteral(" DESC"), Qt::CaseInsensitive)) {
      Descending = true;
      // Cuts the suffix with its space: "Price DESC" has 10 characters, less 5 leaves "Price".
      Name = Name.left(Name.size() - 5).trimmed();
    } else if (Name.endsWith(QStringLiteral(" ASC"), Qt::CaseInsensitive)) {
      Name = Name.left(Name.size() - 4).trimmed();
    }
    if (Name.isEmpty()) continue;
    TField* F = FieldByName(Name);
    Keys.push_back({F->Index(), Descending, IsTextType(F->DataType())});
  }
  if (Keys.empty()) {
    // The order of the result: buffer rows ascending.
    std::sort(FOrder.begin(), FOrder.end());
  } else {
    const size_t N = FFields.size();
    // Stable, so rows equal on every key keep their previous relative order.
    std::stable_sort(FOrder.begin(), FOrder.end(), [&](int L, int R) {
      const QVariant* A = FBuffer.data() + size_t(L) * N;
      const QVariant* B = FBuffer.data() + size_t(R) * N;
      for (const TSortKey& K : Keys) {
        const int C = CompareValues(A[K.Field], B[K.Field], K.Text);
        if (C != 0) return K.Descending ? C > 0 : C < 0;
      }
      return false;
    });
  }
  // Follows the record, not the position: with row 2 current and FOrder now 2, 0, 1, FCurrent
  // becomes 0. A row no longer in view falls back to the first.
  if (CurrentRow >= 0) {
    const auto It = std::find(FOrder.begin(), FOrder.end(), CurrentRow);
    FCurrent = It == FOrder.end() ? 0 : int(It - FOrder.begin());
  }
}
