// A data set's command: what it runs (a query, a table, a procedure) and
// running it, which opens, refreshes or closes the data set.
#include "DataSet.h"

#include "Connection.h"
#include "DataSource.h"
#include "DataSetMaster.h"
#include "Exceptions.h"
#include "RowReader.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

// --- command ---------------------------------------------------------------

TConnection* TDataSet::Connection() const {
  // The fallback is looked up at each call, so a data set without its own connection follows the
  // program's default, and the result may be null; callers test it before use.
  return FConnection ? FConnection : TConnection::Default();
}

void TDataSet::SetConnection(TConnection* Connection) {
  if (Active()) Close();
  FConnection = Connection;
}

// The same text means different things under each type, so it is parsed again through
// SetCommandText. That clears FParameters: set the type before giving parameters their values.
void TDataSet::SetCommandType(TCommandType Type) {
  if (FCommandType == Type) return;
  if (Active()) Close();
  FCommandType = Type;
  SetCommandText(FCommandText);
}

// Whatever was derived from the old text goes first, so an empty text leaves no parameters and no
// SQL behind. A procedure's parameters come from the catalogue, a query's from its text, and a
// table has none.
void TDataSet::SetCommandText(const QString& Text) {
  if (Active()) Close();
  FCommandText = Text;
  FSql.clear();
  FPlaceholders.clear();
  FExec = TExecCommand();
  FParameters.Clear();
  if (Text.trimmed().isEmpty()) return;
  switch (FCommandType) {
  case cmdText: {
    FExec = ParseExecCommand(Text);
    if (FExec.Valid) {
      // A parameter used for two arguments is added once; literal arguments have an empty Param
      // and add nothing. FSql stays empty for such a text, as RunCommand goes by FExec.
      for (const TExecArgument& A : std::as_const(FExec.Arguments))
        if (!A.Param.isEmpty() && !FParameters.FindParam(A.Param))
          FParameters.Add(TParameter(A.Param, ftUnknown, pdInput));
      break;
    }
    const TParsedSql P = ParseSqlParams(Text);
    FSql = P.Sql;
    FPlaceholders = P.Placeholders;
    for (const QString& N : P.Names)
      FParameters.Add(TParameter(N, ftUnknown, pdInput));
    break;
  }
  case cmdStoredProc:
    TProcCatalogue::Instance().DescribeParams(ProcedureName(Text), FParameters);
    break;
  case cmdTable:
    break;
  }
}

// Either name may be empty. For a cmdTable command the table then defaults to the command's own,
// and the key to the table's primary key; with cmdText or cmdStoredProc and no table, Post and
// Delete change just the rows in memory.
void TDataSet::SetUpdateTable(const QString& Table, const QString& KeyField) {
  FUpdateTable = Table;
  FKeyField = KeyField;
}

// --- open and close --------------------------------------------------------

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError(QStringLiteral("Операция невозможна: набор данных закрыт."));
}

// Leaves the outcome in Context and does not touch the data set's rows. Declared gets the
// catalogue's column list where a procedure runs and stays empty for a table or a plain query.
void TDataSet::RunCommand(TProcContext& Context, QList<TColumnDef>& Declared) {
  if (!Connection()) throw EDatabaseError(QStringLiteral("Набору данных не указано соединение."));
  if (FCommandText.trimmed().isEmpty())
    throw EDatabaseError(QStringLiteral("Не задан текст команды."));
  switch (FCommandType) {
  case cmdStoredProc: {
    const QString Name = ProcedureName(FCommandText);
    Declared = TProcCatalogue::Instance().Get(Name).Columns;
    TProcCatalogue::Instance().Execute(*Connection(), Name, FParameters, Context);
    return;
  }
  case cmdTable:
    Context.SetResult(
        Connection()->Execute(QStringLiteral("SELECT * FROM ") +
                              Connection()->BackEnd().QuoteName(FCommandText.trimmed())));
    return;
  case cmdText:
    break;
  }
  if (FExec.Valid) {
    const TProcCatalogue& Catalogue = TProcCatalogue::Instance();
    Declared = Catalogue.Get(FExec.Procedure).Columns;
    TParameters ProcParams;
    Catalogue.DescribeParams(FExec.Procedure, ProcParams);
    // Arguments bind by position, shifted by one because parameter 0 is "@RETURN_VALUE": the first
    // argument of "EXECUTE Proc :A, 5" goes to ProcParams[1], the literal 5 to ProcParams[2].
    for (int I = 0; I < FExec.Arguments.size() && I + 1 < ProcParams.Count(); ++I) {
      const TExecArgument& A = FExec.Arguments[I];
      ProcParams[I + 1].SetValue(A.Param.isEmpty() ? A.Literal
                                                   : FParameters.ParamByName(A.Param).Value());
    }
    TProcContext Inner(*Connection(), ProcParams);
    Catalogue.Execute(*Connection(), FExec.Procedure, ProcParams, Inner);
    // Inner and ProcParams end with this branch, so the result is moved out to the caller's
    // Context, be it a live query or rows built in memory.
    if (Inner.ResultQuery())
      Context.SetResult(std::move(*Inner.ResultQuery()));
    else if (Inner.ResultRows())
      Context.SetResult(std::move(*Inner.ResultRows()));
    return;
  }
  QVariantList Binds;
  Binds.reserve(FPlaceholders.size());
  // One bind for each "?", in the order of the placeholders; a parameter that stands in two places
  // is bound twice.
  for (const QString& Name : std::as_const(FPlaceholders))
    Binds.append(FParameters.ParamByName(Name).BoundValue());
  Context.SetResult(Connection()->Execute(FSql, Binds));
}

// Takes one of two ways: a plain query or table on a connected connection is read through
// TRowReader, anything else runs through RunCommand. On both, a command without rows throws before
// Reading is called, so the caller has not yet begun to change anything. Connection() must not be
// null here.
int TDataSet::ReadResult(bool Append, const std::function<void()>& Reading) {
  if (ReadsDirectly()) {
    // The rows are read straight from the engine's own result into the fields.
    QVariantList Binds;
    for (const QString& Name : std::as_const(FPlaceholders))
      Binds.append(FParameters.ParamByName(Name).BoundValue());
    const QString Sql = FCommandType == cmdTable
                            ? QStringLiteral("SELECT * FROM ") +
                                  Connection()->BackEnd().QuoteName(FCommandText.trimmed())
                            : FSql;
    TRowReader Reader(*Connection(), Sql, Binds);
    if (Reader.ColumnCount() == 0)
      throw EDatabaseError(QStringLiteral("Команда «%1» не возвращает строк.").arg(FCommandText));
    if (Reading) Reading();
    bool Has = false;
    const QList<TColumnDef> Columns = ColumnsOf(Reader.Rows(), Has);
    // ColumnsOf has already asked for the first row to type the columns, hence Fetched is true and
    // Has tells whether that row exists. The query path below has read nothing yet and passes
    // false for both.
    return FetchRows(Reader.Rows(), Columns, true, Has, Append);
  }
  QList<TColumnDef> Declared;
  TProcContext Context(*Connection(), FParameters);
  RunCommand(Context, Declared);
  if ((!Context.ResultQuery() && !Context.ResultRows()) ||
      (Context.ResultQuery() && !Context.ResultQuery()->isSelect()))
    throw EDatabaseError(QStringLiteral("Команда «%1» не возвращает строк.").arg(FCommandText));
  if (Reading) Reading();
  if (Context.ResultQuery()) {
    const std::unique_ptr<TRowSource> Rows = QueryRows(*Connection(), *Context.ResultQuery());
    return FetchRows(*Rows, ColumnsOf(*Context.ResultQuery(), Declared), false, false, Append);
  }
  return FetchRows(*Context.ResultRows(), Append);
}

// BeforeOpen runs first, so it can still set parameters; the master's values and the page bounds
// are written after it. The reading and ordering stand inside the try, while the closing events
// come after it: a handler of AfterOpen or AfterScroll that throws leaves the data set open.
void TDataSet::Open() {
  if (Active()) return;
  if (BeforeOpen) BeforeOpen(this);
  ApplyMasterParams();
  if (FMasterLink) FMasterLink->FClosedByMaster = false;
  if (!Connection()) throw EDatabaseError(QStringLiteral("Набору данных не указано соединение."));
  if (FPageSize > 0) SetPage(0, FPageSize);
  // Controls hear of the reset only once rows are at hand; whatever fails
  // after that ends the reset it began, leaving the data set closed.
  bool Resetting = false;
  try {
    FFetched = ReadResult(false, [&] {
      NotifyBeginReset();
      Resetting = true;
    });
    // A full page is the sign that more may follow. With a page of 50, 50 rows set FMore and 49 do
    // not; if there were exactly 50, the next read gives 0 rows and clears it.
    FMore = FPageSize > 0 && FFetched >= FPageSize;
    if (!FUpdateTable.isEmpty() || FCommandType == cmdTable) {
      // Keys that the database assigns are not the user's to write.
      const TTableInfo& Info =
          Connection()->TableInfo(FUpdateTable.isEmpty() ? FCommandText.trimmed() : FUpdateTable);
      // SetFieldValue then refuses to assign such a field. Fields that are not columns of the
      // table keep their setting.
      for (const auto& F : FFields)
        if (const TColumnInfo* C = Info.Find(F->FieldName()); C && C->Identity) F->SetReadOnly(true);
    }
    FState = dsBrowse;
    DropUnmatched(0);
    FCurrent = FOrder.empty() ? -1 : 0;
    FBof = true;
    FEof = FOrder.empty();
    if (!FIndexFieldNames.isEmpty()) ApplyOrder();
  } catch (...) {
    FBuffer.clear();
    FOrder.clear();
    FFetched = 0;
    FMore = false;
    FCurrent = -1;
    FState = dsInactive;
    if (Resetting) NotifyEndReset();
    throw;
  }
  // Set again because ApplyOrder keeps the current record, which may have moved: if the row read
  // first sorts to position 3, FCurrent follows it there, but an opened data set starts at
  // position 0.
  FCurrent = FOrder.empty() ? -1 : 0;
  NotifyEndReset();
  DataEvent(deActiveChange);
  if (AfterOpen) AfterOpen(this);
  if (AfterScroll) AfterScroll(this);
}

bool TDataSet::ReadsDirectly() const {
  return Connection()->Connected() &&
         (FCommandType == cmdTable || (FCommandType == cmdText && !FExec.Valid));
}

// Points FCalcTarget at the given record and switches the state, so that SetFieldValue, called
// from the handler, writes calculated fields there. State and target are put back even on a throw,
// since this also runs in the middle of an edit.
void TDataSet::CalcRecord(QVariant* Values) {
  if (!OnCalcFields) return;
  const TDataSetState Saved = FState;
  QVariant* SavedTarget = FCalcTarget;
  FCalcTarget = Values;
  FState = dsCalcFields;
  try {
    OnCalcFields(this);
  } catch (...) {
    FState = Saved;
    FCalcTarget = SavedTarget;
    throw;
  }
  FState = Saved;
  FCalcTarget = SavedTarget;
}

// An edit in progress is not posted; its values are dropped with the rows.
void TDataSet::Close() {
  if (!Active()) return;
  NotifyBeginReset();
  // What a closed list held goes back: a list may have held a million rows.
  std::vector<QVariant>().swap(FBuffer);
  std::vector<int>().swap(FOrder);
  std::vector<int>().swap(FFilteredOut);
  // The keys are buffer positions, so an entry left here would be taken for a row of the next
  // read.
  FSealed.clear();
  FFetched = 0;
  FMore = false;
  FEditValues.clear();
  FAssigned.clear();
  FCurrent = -1;
  FBof = FEof = true;
  FState = dsInactive;
  NotifyEndReset();
  DataEvent(deActiveChange);
  if (AfterClose) AfterClose(this);
}

void TDataSet::Requery() {
  Close();
  Open();
}

// --- paging ----------------------------------------------------------------

void TDataSet::SetPaging(int PageSize, const QString& FromParam, const QString& CountParam) {
  if (Active()) Close();
  FPageSize = std::max(0, PageSize);
  FFromParam = FromParam;
  FCountParam = CountParam;
}

void TDataSet::SetPage(int From, int Count) {
  FParameters.ParamByName(FFromParam).SetValue(From);
  FParameters.ParamByName(FCountParam).SetValue(Count);
}

// Reads after FFetched, the count of rows the command gave, not after RecordCount, which inserts,
// deletes and the quick filter change.
void TDataSet::FetchMore() {
  if (!CanFetchMore()) return;
  // A pending insert has its row at the end of the buffer, so it is posted or dropped before new
  // rows go in behind it. If Post throws, no page is read.
  CheckBrowseMode();
  // Each page as large as what is in hand, up to 16 pages: a long scroll
  // asks the engine less often as it goes.
  const int Count = std::min(std::max(FPageSize, FFetched), 16 * FPageSize);
  SetPage(FFetched, Count);
  // Cleared before the read, so that a throw leaves it false and scrolling does not repeat a
  // failing command.
  FMore = false;
  const size_t N = std::max<size_t>(FFields.size(), 1);
  // Taken from the buffer, not from FFetched, because records added by the user also have rows
  // there.
  const int Base = int(FBuffer.size() / N);
  int Read = 0;
  try {
    Read = ReadResult(true, {});
  } catch (...) {
    // Rows that came before the failure are cut off; FOrder does not refer to them yet.
    FBuffer.resize(size_t(Base) * N);
    throw;
  }
  FFetched += Read;
  FMore = Read >= Count;
  if (Read == 0) return;
  const int First = int(FOrder.size());
  // The new rows the quick filter lets through.
  std::vector<int> Shown;
  for (int R = Base; R < Base + Read; ++R)
    Shown.push_back(R);
  // DropUnmatched works on FOrder, so the new rows go in, are filtered, and are taken out again:
  // the insert must be announced while FOrder still has its old length. With 100 rows shown and 20
  // of 50 new ones matching, FOrder goes to 150, 120 and back to 100, then NotifyInsert announces
  // 20 rows at 100.
  FOrder.insert(FOrder.end(), Shown.begin(), Shown.end());
  DropUnmatched(First);
  Shown.assign(FOrder.begin() + First, FOrder.end());
  FOrder.resize(size_t(First));
  // Nothing new to show, though FMore may still be true and a further call may bring matching
  // rows.
  if (Shown.empty()) return;
  if (!FIndexFieldNames.isEmpty()) {
    // The client-side order takes the new rows in among the others.
    NotifyBeginReset();
    FOrder.insert(FOrder.end(), Shown.begin(), Shown.end());
    ApplyOrder();
    NotifyEndReset();
  } else {
    NotifyInsert(First, true, int(Shown.size()));
    FOrder.insert(FOrder.end(), Shown.begin(), Shown.end());
    NotifyInsert(First, false, int(Shown.size()));
  }
}

// The data set's state and rows stay as they are; rows the command may give are dropped with
// Context. The connection is tested here because Context dereferences it before RunCommand can.
void TDataSet::ExecProc() {
  if (!Connection()) throw EDatabaseError(QStringLiteral("Набору данных не указано соединение."));
  QList<TColumnDef> Declared;
  TProcContext Context(*Connection(), FParameters);
  RunCommand(Context, Declared);
}
