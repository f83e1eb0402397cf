/*
 * Serves records from a row buffer: FOrder maps display positions to buffer rows, FCurrent is such
 * a position, and FBof and FEof mark the ends. Navigation and Locate run CheckActive and
 * CheckBrowseMode first, may fetch further pages, and change the current record through MoveTo,
 * which tells the data sources. Values come from FEditValues while a record is edited or inserted,
 * otherwise from the buffer row. Sources hear of changes by DataEvent, held back while controls
 * are disabled, or by the row-structure calls, which are not.
 */
#include "DataSet.h"

#include "DataLink.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "DataSetMaster.h"

#include <QSignalBlocker>

TDataSet::TDataSet(QObject* AOwner) : QObject(AOwner) {}

TDataSet::~TDataSet() {
  FMasterLink.reset();
  // Forms that own both the data set and its sources may be half destroyed:
  // the sources' signals stay silent while they let go.
  const QList<TDataSource*> Sources = FSources;
  // Runs over a copy, so a source that takes itself off FSources meanwhile doesn't disturb the
  // loop.
  for (TDataSource* S : Sources) {
    const QSignalBlocker Quiet(S);
    S->SetDataSet(nullptr);
  }
}

// --- fields ----------------------------------------------------------------

TField* TDataSet::AddField(const QString& Name, TFieldType Type, int Size, TFieldKind Kind) {
  // Rows are read by field index, so the set of fields must not change while rows are loaded.
  if (Active())
    throw EDatabaseError(
        QStringLiteral("Нельзя добавить поле «%1» в открытый набор данных.").arg(Name));
  // The first declared field drops the fields held so far, including those AddCalcField made;
  // pointers to them end here.
  if (!FDeclaredFields) {
    FFields.clear();
    FDeclaredFields = true;
  }
  if (FindField(Name)) throw EDatabaseError(QStringLiteral("Поле «%1» уже есть.").arg(Name));
  FFields.push_back(std::make_unique<TField>(this, Name, Type, Size, Kind));
  // FIndex must equal the place in FFields: the value readers and Locate use it as the column of a
  // buffer row.
  FFields.back()->FIndex = int(FFields.size()) - 1;
  return FFields.back().get();
}

TField* TDataSet::AddCalcField(const QString& Name, TFieldType Type, int Size) {
  if (FDeclaredFields) return AddField(Name, Type, Size, fkCalculated);
  if (Active())
    throw EDatabaseError(
        QStringLiteral("Нельзя добавить поле «%1» в открытый набор данных.").arg(Name));
  if (FindField(Name)) throw EDatabaseError(QStringLiteral("Поле «%1» уже есть.").arg(Name));
  // The data fields still follow the result; this one is kept after them.
  FFields.push_back(std::make_unique<TField>(this, Name, Type, Size, fkCalculated));
  FFields.back()->FIndex = int(FFields.size()) - 1;
  return FFields.back().get();
}

TField* TDataSet::FindField(const QString& Name) const {
  for (const auto& F : FFields)
    if (F->FieldName().compare(Name, Qt::CaseInsensitive) == 0) return F.get();
  return nullptr;
}

TField* TDataSet::FieldByName(const QString& Name) const {
  if (TField* F = FindField(Name)) return F;
  throw EDatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(Name));
}

// --- navigation ------------------------------------------------------------

void TDataSet::MoveTo(int Position, bool Notify) {
  // An empty set has no current record, and no scroll event is sent for it.
  if (FOrder.empty()) {
    FCurrent = -1;
    return;
  }
  // With 10 rows, position 25 becomes 9 and -1 becomes 0, so callers need not check the range.
  Position = std::clamp(Position, 0, int(FOrder.size()) - 1);
  if (Position == FCurrent) return;
  FCurrent = Position;
  if (Notify) {
    // The sources hear of the move before AfterScroll runs; AfterScroll runs even while controls
    // are disabled.
    DataEvent(deDataSetScroll);
    if (AfterScroll) AfterScroll(this);
  }
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  MoveTo(0);
  // Set after the move, since reaching the first row doesn't itself raise the flag; an empty set
  // gets both flags.
  FBof = true;
  FEof = FOrder.empty();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  // The last record is known only once every page is in, so this may load the whole result.
  while (CanFetchMore())
    FetchMore();
  MoveTo(int(FOrder.size()) - 1);
  FEof = true;
  FBof = FOrder.empty();
}

void TDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  if (FCurrent + 1 >= int(FOrder.size()) && CanFetchMore()) FetchMore();
  if (FCurrent + 1 < int(FOrder.size())) {
    MoveTo(FCurrent + 1);
    FBof = FEof = false;
  } else {
    // The current record stays on the last row; only the flag tells a loop to stop. With 3 rows
    // and FCurrent 2, Next leaves FCurrent at 2.
    FEof = true;
  }
}

void TDataSet::Prior() {
  CheckActive();
  CheckBrowseMode();
  if (FCurrent > 0) {
    MoveTo(FCurrent - 1);
    FBof = FEof = false;
  } else {
    FBof = true;
  }
}

void TDataSet::MoveBy(int Distance) {
  // Steps one by one so that Next can fetch pages, and stops at an end: from position 3 of 5 fully
  // loaded rows, MoveBy(4) reaches 4, then sets FEof and drops the rest.
  for (; Distance > 0 && !FEof; --Distance)
    Next();
  for (; Distance < 0 && !FBof; ++Distance)
    Prior();
}

void TDataSet::SetRecNo(int Value) {
  CheckActive();
  CheckBrowseMode();
  // Record numbers start at 1, positions at 0. Nothing is fetched here: number 500 with 200 rows
  // in hand goes to the 200th.
  MoveTo(Value - 1);
  FBof = FEof = false;
}

bool TDataSet::Locate(const QString& KeyFields, const QVariant& KeyValues, TLocateOptions Options) {
  CheckActive();
  CheckBrowseMode();
  QList<TField*> Keys;
  for (const QString& Name : KeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    Keys.append(FieldByName(Name.trimmed()));
  if (Keys.isEmpty()) return false;
  QVariantList Wanted;
  // A single key takes the value as it is; several keys take a list in the order of KeyFields.
  if (Keys.size() == 1)
    Wanted.append(KeyValues);
  else
    Wanted = KeyValues.toList();
  if (Wanted.size() < Keys.size())
    throw EDatabaseError(QStringLiteral("Число значений не совпадает с числом полей поиска."));
  // Bring the wanted values to the fields' types once; a value that does not
  // convert matches nothing.
  QList<QVariant> Targets;
  for (int K = 0; K < Keys.size(); ++K) {
    QVariant T;
    const bool Text = IsTextType(Keys[K]->DataType());
    // A clear value is kept as an empty QVariant and matches only rows whose field is clear too.
    if (VarIsClear(Wanted[K]))
      T = QVariant();
    else if (Text)
      T = Wanted[K].toString();
    else if (!TryCoerceValue(Keys[K]->DataType(), Wanted[K], T))
      return false;
    Targets.append(T);
  }
  const Qt::CaseSensitivity Case =
      (Options & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  auto Matches = [&](const QVariant* Row) {
    bool Match = true;
    for (int K = 0; K < Keys.size() && Match; ++K) {
      const QVariant& V = Row[Keys[K]->Index()];
      if (VarIsClear(Targets[K]))
        Match = VarIsClear(V);
      else if (VarIsClear(V))
        Match = false;
      else if (IsTextType(Keys[K]->DataType())) {
        const QString S = V.toString();
        const QString& W = Targets[K].toString();
        // Partial matching and the case option affect text fields only: "Ann" finds "Anna" with
        // loPartialKey, but not without it.
        Match = (Options & loPartialKey) ? S.startsWith(W, Case) : S.compare(W, Case) == 0;
      } else {
        Match = VarSameValue(V, Targets[K]);
      }
    }
    return Match;
  };
  for (int Pos = 0;; ++Pos) {
    if (Pos >= int(FOrder.size())) {
      // Past the rows in hand: the next page, searched from its first row
      // (from the first of all when a client-side order took it in).
      if (!CanFetchMore()) break;
      FetchMore();
      // New rows sorted on the client may stand before Pos, where the search has already passed.
      if (!FIndexFieldNames.isEmpty()) Pos = 0;
      if (Pos >= int(FOrder.size())) continue;
    }
    if (Matches(BufferRow(FOrder[size_t(Pos)]))) {
      MoveTo(Pos);
      FBof = FEof = false;
      return true;
    }
  }
  // A record the quick filter hides is still there to be gone to (a jump
  // from another tab): the filter gives way.
  for (const int Row : FFilteredOut)
    if (Matches(BufferRow(Row))) {
      SetQuickFilter(QString(), FFilterFields);
      // Row counts buffer rows, not display positions, so the record is searched for again in the
      // new order. Returning at once also leaves the loop over FFilteredOut, which the filter
      // change may have altered.
      return Locate(KeyFields, KeyValues, Options);
    }
  return false;
}

// --- values ----------------------------------------------------------------

QVariant TDataSet::CurrentValue(int FieldIndex) const {
  // The order of the tests matters: during a calculation, values come from the row being
  // calculated, which need not be the current one.
  if (FState == dsCalcFields && FCalcTarget) return FCalcTarget[FieldIndex];
  if (FState == dsEdit || FState == dsInsert) return FEditValues[size_t(FieldIndex)];
  const int Row = CurrentBufferRow();
  if (Row < 0) return FieldNull(FFields[size_t(FieldIndex)]->DataType());
  return BufferRow(Row)[FieldIndex];
}

QVariant TDataSet::OriginalValue(int FieldIndex) const {
  const int Row = CurrentBufferRow();
  // A record being inserted has no stored values yet. During an edit the buffer row still gives
  // the old ones, as the changes are read from FEditValues.
  if (Row < 0 || FState == dsInsert) return FieldNull(FFields[size_t(FieldIndex)]->DataType());
  return BufferRow(Row)[FieldIndex];
}

QVariant TDataSet::RowValue(int Row, int FieldIndex) const {
  if (Row < 0 || Row >= int(FOrder.size())) return QVariant();
  // The row being edited shows its pending values, so a grid agrees with CurrentValue.
  if (Row == FCurrent && (FState == dsEdit || FState == dsInsert))
    return FEditValues[size_t(FieldIndex)];
  // With FOrder {4, 0, 2}, display row 1 reads buffer row 0.
  return BufferRow(FOrder[size_t(Row)])[FieldIndex];
}

QString TDataSet::RowDisplayText(int Row, int FieldIndex) const {
  return FFields[size_t(FieldIndex)]->FormatValue(RowValue(Row, FieldIndex));
}

// --- notifications ---------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* Source) {
  // A source listed twice would get each event twice.
  if (!FSources.contains(Source)) FSources.append(Source);
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
  FSources.removeAll(Source);
}

void TDataSet::DataEvent(int Event, TField* Field) {
  // Posting asks the controls for their pending input even while they are
  // disabled; everything else waits for EnableControls.
  if (ControlsDisabled() && Event != deUpdateRecord) return;
  // A handler may attach or detach sources while the event is under way, hence the copy.
  const QList<TDataSource*> Sources = FSources;
  for (TDataSource* S : Sources)
    S->DataEvent(TDataEvent(Event), Field);
}

void TDataSet::SetState(TDataSetState State) {
  if (FState == State) return;
  // Stored before the event, so handlers already read the new state.
  FState = State;
  DataEvent(deUpdateState);
}

void TDataSet::DisableControls() {
  // Calls nest: only the outermost one records the state that EnableControls compares with.
  if (FDisableCount++ == 0) FDisabledState = FState;
}

void TDataSet::EnableControls() {
  // A call without a matching DisableControls does nothing; an inner one only lowers the count.
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  // Makes up for the events held back: going from dsBrowse to dsEdit meanwhile gives deUpdateState
  // here, then deDataSetChange below.
  if ((FDisabledState == dsInactive) != (FState == dsInactive))
    DataEvent(deActiveChange);
  else if (FDisabledState != FState)
    DataEvent(deUpdateState);
  // Stands in for all scroll and record events lost meanwhile; a closed set has no rows to show
  // again.
  if (FState != dsInactive) DataEvent(deDataSetChange);
}

void TDataSet::NotifyBeginReset() {
  // Bypasses DataEvent, so disabling controls between a begin and its end cannot split the pair.
  for (TDataSource* S : std::as_const(FSources))
    S->BeginReset();
}

void TDataSet::NotifyEndReset() {
  for (TDataSource* S : std::as_const(FSources))
    S->EndReset();
}

// Call with Begin true before the rows change and false after; the closing call passes on neither
// Row nor Count.
void TDataSet::NotifyInsert(int Row, bool Begin, int Count) {
  for (TDataSource* S : std::as_const(FSources))
    Begin ? S->BeginInsertRows(Row, Count) : S->EndInsertRows();
}

// Announces a single row by its display position; several removals need a begin and end pair for
// each.
void TDataSet::NotifyRemove(int Row, bool Begin) {
  for (TDataSource* S : std::as_const(FSources))
    Begin ? S->BeginRemoveRow(Row) : S->EndRemoveRow();
}
