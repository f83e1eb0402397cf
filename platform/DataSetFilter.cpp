// The quick filter of a data set's loaded records.
#include "DataSet.h"

#include "BackEnd.h"
#include "DataSource.h"

#include <algorithm>

void TDataSet::SetQuickFilter(const QString& Text, const QStringList& Fields) {
  const QStringList Words = TBackEnd::FoldText(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (Active()) CheckBrowseMode();
  FFilterText = Text;
  const bool Same = Words == FFilterWords && Fields == FFilterFields;
  FFilterWords = Words;
  FFilterFields = Fields;
  if (!Active() || Same) return;
  const int CurrentRow = CurrentBufferRow();
  NotifyBeginReset();
  try {
    // Every row back in view, in the order of the result or the client's,
    // then the unmatched ones out again.
    FOrder.insert(FOrder.end(), FFilteredOut.begin(), FFilteredOut.end());
    FFilteredOut.clear();
    ApplyOrder();
    DropUnmatched(0);
  } catch (...) {
    NotifyEndReset();
    throw;
  }
  const auto It = std::find(FOrder.begin(), FOrder.end(), CurrentRow);
  FCurrent = FOrder.empty() ? -1 : (It == FOrder.end() ? 0 : int(It - FOrder.begin()));
  FBof = FCurrent <= 0;
  FEof = FOrder.empty();
  NotifyEndReset();
  DataEvent(deDataSetChange);
  if (AfterScroll && CurrentBufferRow() != CurrentRow) AfterScroll(this);
}

// The named fields; with none named, every field that shows as text.
std::vector<const TField*> TDataSet::FilterFields() const {
  std::vector<const TField*> Fields;
  for (const QString& Name : FFilterFields)
    if (const TField* F = FindField(Name)) Fields.push_back(F);
  if (FFilterFields.isEmpty())
    for (const auto& F : FFields)
      if (F->DataType() != ftBlob) Fields.push_back(F.get());
  return Fields;
}

// Each word in one of the fields' texts as the grid shows them; the fields'
// texts are folded once per row, however many words.
bool TDataSet::FilterMatches(int Row, const std::vector<const TField*>& Fields) const {
  const QVariant* Values = BufferRow(Row);
  QString Shown;
  for (const TField* F : Fields) {
    const QVariant& V = Values[F->Index()];
    if (VarIsClear(V)) continue;
    Shown += F->ShownText(V);
    Shown += QChar(0x1F); // no word spans two fields
  }
  Shown = TBackEnd::FoldText(Shown);
  return std::all_of(FFilterWords.begin(), FFilterWords.end(),
                     [&](const QString& W) { return Shown.contains(W); });
}

void TDataSet::DropUnmatched(int From) {
  if (FFilterWords.isEmpty() || From >= int(FOrder.size())) return;
  const std::vector<const TField*> Fields = FilterFields();
  auto Kept = FOrder.begin() + From;
  for (auto It = Kept; It != FOrder.end(); ++It) {
    if (FilterMatches(*It, Fields))
      *Kept++ = *It;
    else
      FFilteredOut.push_back(*It);
  }
  FOrder.erase(Kept, FOrder.end());
}
