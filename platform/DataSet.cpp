#include "DataSet.h"

#include "Connection.h"
#include "DataLink.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "RowReader.h"

#include <QSignalBlocker>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>

/// Follows the master's current record for a detail data set.
class TMasterLink : public TDataLink {
public:
  explicit TMasterLink(TDataSet* Detail) : FDetail(Detail) {}

  void ActiveChanged() override { FDetail->MasterChanged(nullptr); }
  void DataSetChanged() override { FDetail->MasterChanged(nullptr); }
  void DataSetScrolled() override { FDetail->MasterChanged(nullptr); }
  void RecordChanged(TField* Field) override {
    if (Field) FDetail->MasterChanged(Field);
  }

  bool FClosedByMaster = false;

private:
  TDataSet* FDetail;
};

TDataSet::TDataSet(QObject* AOwner) : QObject(AOwner) {}

TDataSet::~TDataSet() {
  FMasterLink.reset();
  // Forms that own both the data set and its sources may be half destroyed:
  // the sources' signals stay silent while they let go.
  const QList<TDataSource*> Sources = FSources;
  for (TDataSource* S : Sources) {
    const QSignalBlocker Quiet(S);
    S->SetDataSet(nullptr);
  }
}

// --- command ---------------------------------------------------------------

TConnection* TDataSet::Connection() const {
  return FConnection ? FConnection : TConnection::Default();
}

void TDataSet::SetConnection(TConnection* Connection) {
  if (Active()) Close();
  FConnection = Connection;
}

void TDataSet::SetCommandType(TCommandType Type) {
  if (FCommandType == Type) return;
  if (Active()) Close();
  FCommandType = Type;
  SetCommandText(FCommandText);
}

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

void TDataSet::SetUpdateTable(const QString& Table, const QString& KeyField) {
  FUpdateTable = Table;
  FKeyField = KeyField;
}

void TDataSet::SetMasterSource(TDataSource* Source) {
  if (!Source) {
    FMasterLink.reset();
    return;
  }
  if (!FMasterLink) FMasterLink = std::make_unique<TMasterLink>(this);
  FMasterLink->SetDataSource(Source);
}

TDataSource* TDataSet::MasterSource() const {
  return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

void TDataSet::ApplyMasterParams() {
  TDataSet* Master = MasterSource() ? MasterSource()->DataSet() : nullptr;
  if (!Master) return;
  for (int I = 0; I < FParameters.Count(); ++I) {
    TParameter& P = FParameters[I];
    const QString Name = P.Name().startsWith(QLatin1Char('@')) ? P.Name().mid(1) : P.Name();
    if (TField* F = Master->FindField(Name)) P.SetValue(Master->Active() ? F->Value() : VarNull());
  }
}

void TDataSet::MasterChanged(TField* Field) {
  TDataSet* Master = MasterSource() ? MasterSource()->DataSet() : nullptr;
  if (!Master) return;
  if (!Master->Active()) {
    if (Active()) {
      Close();
      FMasterLink->FClosedByMaster = true;
    }
    return;
  }
  if (!Active()) {
    if (FMasterLink->FClosedByMaster) {
      FMasterLink->FClosedByMaster = false;
      Open();
    }
    return;
  }
  // Re-query only when a linked value really changed.
  bool Differs = false;
  for (int I = 0; I < FParameters.Count(); ++I) {
    const TParameter& P = FParameters[I];
    const QString Name = P.Name().startsWith(QLatin1Char('@')) ? P.Name().mid(1) : P.Name();
    TField* F = Master->FindField(Name);
    if (!F || (Field && Field != F)) continue;
    if (!VarSameValue(P.Value(), F->Value()) && !(VarIsClear(P.Value()) && VarIsClear(F->Value())))
      Differs = true;
  }
  if (Differs) Requery();
}

// --- fields ----------------------------------------------------------------

TField* TDataSet::AddField(const QString& Name, TFieldType Type, int Size, TFieldKind Kind) {
  if (Active())
    throw EDatabaseError(
        QStringLiteral("Нельзя добавить поле «%1» в открытый набор данных.").arg(Name));
  if (!FDeclaredFields) {
    FFields.clear();
    FDeclaredFields = true;
  }
  if (FindField(Name)) throw EDatabaseError(QStringLiteral("Поле «%1» уже есть.").arg(Name));
  FFields.push_back(std::make_unique<TField>(this, Name, Type, Size, Kind));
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

void TDataSet::BindFields(const QList<TColumnDef>& Columns, std::vector<int>& ColumnOfField) {
  if (!FDeclaredFields) {
    // Fields follow the result; a field of the same name and type is kept, so
    // what a form set on it (caption, format) survives a re-query.
    std::vector<std::unique_ptr<TField>> Old = std::move(FFields);
    FFields.clear();
    for (const TColumnDef& C : Columns) {
      std::unique_ptr<TField> F;
      for (auto& O : Old)
        if (O && O->FieldName() == C.Name && O->DataType() == C.DataType) {
          F = std::move(O);
          break;
        }
      if (!F) F = std::make_unique<TField>(this, C.Name, C.DataType, C.Size, fkData);
      F->FSize = C.Size;
      F->FIndex = int(FFields.size());
      FFields.push_back(std::move(F));
    }
  }
  ColumnOfField.assign(FFields.size(), -1);
  for (size_t I = 0; I < FFields.size(); ++I) {
    TField* F = FFields[I].get();
    if (F->Calculated()) continue;
    for (int C = 0; C < Columns.size(); ++C)
      if (Columns[C].Name.compare(F->FieldName(), Qt::CaseInsensitive) == 0) {
        ColumnOfField[I] = C;
        if (F->FSize == 0 && IsTextType(F->DataType())) F->FSize = Columns[C].Size;
        break;
      }
    if (ColumnOfField[I] < 0)
      throw EDatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(F->FieldName()));
  }
}

// --- open and close --------------------------------------------------------

void TDataSet::CheckActive() const {
  if (!Active()) throw EDatabaseError(QStringLiteral("Операция невозможна: набор данных закрыт."));
}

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
    for (int I = 0; I < FExec.Arguments.size() && I + 1 < ProcParams.Count(); ++I) {
      const TExecArgument& A = FExec.Arguments[I];
      ProcParams[I + 1].SetValue(A.Param.isEmpty() ? A.Literal
                                                   : FParameters.ParamByName(A.Param).Value());
    }
    TProcContext Inner(*Connection(), ProcParams);
    Catalogue.Execute(*Connection(), FExec.Procedure, ProcParams, Inner);
    if (Inner.ResultQuery())
      Context.SetResult(std::move(*Inner.ResultQuery()));
    else if (Inner.ResultRows())
      Context.SetResult(std::move(*Inner.ResultRows()));
    return;
  }
  QVariantList Binds;
  Binds.reserve(FPlaceholders.size());
  for (const QString& Name : std::as_const(FPlaceholders))
    Binds.append(FParameters.ParamByName(Name).BoundValue());
  Context.SetResult(Connection()->Execute(FSql, Binds));
}

void TDataSet::Open() {
  if (Active()) return;
  if (BeforeOpen) BeforeOpen(this);
  ApplyMasterParams();
  if (FMasterLink) FMasterLink->FClosedByMaster = false;
  if (!Connection()) throw EDatabaseError(QStringLiteral("Набору данных не указано соединение."));
  // Controls hear of the reset only once rows are at hand; whatever fails
  // after that ends the reset it began, leaving the data set closed.
  bool Resetting = false;
  try {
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
      NotifyBeginReset();
      Resetting = true;
      FetchRows(Reader);
    } else {
      QList<TColumnDef> Declared;
      TProcContext Context(*Connection(), FParameters);
      RunCommand(Context, Declared);
      if ((!Context.ResultQuery() && !Context.ResultRows()) ||
          (Context.ResultQuery() && !Context.ResultQuery()->isSelect()))
        throw EDatabaseError(QStringLiteral("Команда «%1» не возвращает строк.").arg(FCommandText));
      NotifyBeginReset();
      Resetting = true;
      if (Context.ResultQuery())
        FetchRows(*Context.ResultQuery(), Declared);
      else
        FetchRows(*Context.ResultRows());
    }
    if (!FUpdateTable.isEmpty() || FCommandType == cmdTable) {
      // Keys that the database assigns are not the user's to write.
      const TTableInfo& Info =
          Connection()->TableInfo(FUpdateTable.isEmpty() ? FCommandText.trimmed() : FUpdateTable);
      for (const auto& F : FFields)
        if (const TColumnInfo* C = Info.Find(F->FieldName()); C && C->Identity) F->SetReadOnly(true);
    }
    FState = dsBrowse;
    FCurrent = FOrder.empty() ? -1 : 0;
    FBof = true;
    FEof = FOrder.empty();
    if (!FIndexFieldNames.isEmpty()) ApplyOrder();
  } catch (...) {
    FBuffer.clear();
    FOrder.clear();
    FCurrent = -1;
    FState = dsInactive;
    if (Resetting) NotifyEndReset();
    throw;
  }
  FCurrent = FOrder.empty() ? -1 : 0;
  NotifyEndReset();
  DataEvent(deActiveChange);
  if (AfterOpen) AfterOpen(this);
  if (AfterScroll) AfterScroll(this);
}

void TDataSet::FetchRows(QSqlQuery& Query, const QList<TColumnDef>& Declared) {
  const QSqlRecord Record = Query.record();
  QList<TColumnDef> Columns;
  Columns.reserve(Record.count());
  for (int C = 0; C < Record.count(); ++C) {
    TColumnDef D;
    D.Name = Record.fieldName(C);
    Connection()->BackEnd().DescribeColumn(Query, C, D.DataType, D.Size);
    for (const TColumnDef& Dec : Declared)
      if (Dec.Name.compare(D.Name, Qt::CaseInsensitive) == 0) {
        D.DataType = Dec.DataType;
        if (Dec.Size > 0) D.Size = Dec.Size;
      }
    Columns.append(D);
  }
  std::vector<int> ColumnOfField;
  BindFields(Columns, ColumnOfField);

  const size_t N = FFields.size();
  std::vector<QMetaType> Storage(N);
  std::vector<TFieldType> Types(N);
  std::vector<QVariant> Nulls(N);
  bool HasCalc = false;
  for (size_t I = 0; I < N; ++I) {
    Types[I] = FFields[I]->DataType();
    Storage[I] = FieldStorageType(Types[I]);
    Nulls[I] = FieldNull(Types[I]);
    HasCalc = HasCalc || FFields[I]->Calculated();
  }
  // SQLite does not tell the row count in advance; the last count is a good guess.
  const size_t Expected = Query.size() > 0 ? size_t(Query.size()) : FOrder.size();
  FBuffer.clear();
  FOrder.clear();
  FBuffer.reserve(Expected * N);
  FOrder.reserve(Expected);
  const QMetaType LongLong = QMetaType::fromType<qlonglong>();
  const QMetaType Int = QMetaType::fromType<int>();
  QVariant Coerced;
  int Row = 0;
  while (Query.next()) {
    for (size_t I = 0; I < N; ++I) {
      const int C = ColumnOfField[I];
      if (C < 0) {
        FBuffer.push_back(Nulls[I]);
        continue;
      }
      QVariant V = Query.value(C);
      if (V.metaType() == Storage[I] || Types[I] == ftUnknown) {
        FBuffer.push_back(std::move(V));
      } else if ((V.metaType() == LongLong || V.metaType() == Int) &&
                 (Types[I] == ftInteger || Types[I] == ftSmallint) && !V.isNull()) {
        // SQLite hands every integer over as 64 bits, PostgreSQL a smallint as
        // 32: the common cases, kept short.
        const qlonglong X = V.metaType() == Int ? *static_cast<const int*>(V.constData())
                                                : *static_cast<const qlonglong*>(V.constData());
        if (Types[I] == ftInteger && X >= std::numeric_limits<int>::min() &&
            X <= std::numeric_limits<int>::max())
          FBuffer.emplace_back(int(X));
        else if (Types[I] == ftSmallint && X >= std::numeric_limits<short>::min() &&
                 X <= std::numeric_limits<short>::max())
          FBuffer.emplace_back(QVariant::fromValue(short(X)));
        else
          FBuffer.push_back(CoerceValue(Types[I], V, FFields[I]->FieldName()));
      } else if (V.isNull()) {
        FBuffer.push_back(Nulls[I]);
      } else if (TryCoerceValue(Types[I], V, Coerced)) {
        FBuffer.push_back(std::move(Coerced));
      } else {
        FBuffer.clear();
        FOrder.clear();
        throw EConvertError(QStringLiteral("«%1» не является допустимым значением для поля «%2».")
                                .arg(V.toString(), FFields[I]->FieldName()));
      }
    }
    FOrder.push_back(Row++);
  }
  if (Query.lastError().isValid()) Connection()->RaiseError(Query.lastError());
  if (HasCalc)
    for (int R = 0; R < Row; ++R)
      CalcRecord(BufferRow(R));
}

bool TDataSet::ReadsDirectly() const {
  return Connection()->Connected() &&
         (FCommandType == cmdTable || (FCommandType == cmdText && !FExec.Valid));
}

void TDataSet::FetchRows(TRowReader& Reader) {
  bool Has = Reader.Next();
  QList<TColumnDef> Columns;
  for (int C = 0; C < Reader.ColumnCount(); ++C) {
    TColumnDef D;
    D.Name = Reader.ColumnName(C);
    D.DataType = TBackEnd::TypeFromDeclared(Reader.DeclaredType(C), D.Size);
    if (D.DataType == ftUnknown) {
      // An expression: typed by what the first row holds.
      switch (Has ? Reader.Storage(C) : stNull) {
      case stInteger:
        D.DataType = ftInteger;
        break;
      case stReal:
        D.DataType = ftFloat;
        break;
      case stBlob:
        D.DataType = ftBlob;
        break;
      default:
        D.DataType = ftString;
        break;
      }
    }
    Columns.append(D);
  }
  std::vector<int> ColumnOfField;
  BindFields(Columns, ColumnOfField);
  const size_t N = FFields.size();
  std::vector<TFieldType> Types(N);
  std::vector<QVariant> Nulls(N);
  bool HasCalc = false;
  for (size_t I = 0; I < N; ++I) {
    Types[I] = FFields[I]->DataType();
    Nulls[I] = FieldNull(Types[I]);
    HasCalc = HasCalc || FFields[I]->Calculated();
  }
  const size_t Expected = FOrder.size();
  FBuffer.clear();
  FOrder.clear();
  FBuffer.reserve(Expected * N);
  FOrder.reserve(Expected);
  int Row = 0;
  for (; Has; Has = Reader.Next()) {
    for (size_t I = 0; I < N; ++I) {
      const int C = ColumnOfField[I];
      const TStorage S = C < 0 ? stNull : Reader.Storage(C);
      if (S == stNull) {
        FBuffer.push_back(Nulls[I]);
        continue;
      }
      const TFieldType T = Types[I];
      if (IsTextType(T) && S == stText) {
        FBuffer.emplace_back(Reader.Text(C));
      } else if ((T == ftInteger || T == ftSmallint || T == ftLargeint || T == ftBoolean) &&
                 S == stInteger) {
        const qint64 X = Reader.Int64(C);
        if (T == ftBoolean)
          FBuffer.emplace_back(X != 0);
        else if (T == ftLargeint)
          FBuffer.emplace_back(qlonglong(X));
        else if (T == ftInteger && X >= std::numeric_limits<int>::min() &&
                 X <= std::numeric_limits<int>::max())
          FBuffer.emplace_back(int(X));
        else if (T == ftSmallint && X >= std::numeric_limits<short>::min() &&
                 X <= std::numeric_limits<short>::max())
          FBuffer.emplace_back(QVariant::fromValue(short(X)));
        else
          FBuffer.push_back(CoerceValue(T, qlonglong(X), FFields[I]->FieldName()));
      } else if (T == ftFloat && (S == stReal || S == stInteger)) {
        FBuffer.emplace_back(Reader.Double(C));
      } else {
        // Everything else goes through the general conversion.
        QVariant V;
        switch (S) {
        case stInteger:
          V = qlonglong(Reader.Int64(C));
          break;
        case stReal:
          V = Reader.Double(C);
          break;
        case stBlob:
          V = Reader.Blob(C);
          break;
        default:
          V = Reader.Text(C);
          break;
        }
        FBuffer.push_back(CoerceValue(T, V, FFields[I]->FieldName()));
      }
    }
    FOrder.push_back(Row++);
  }
  if (HasCalc)
    for (int R = 0; R < Row; ++R)
      CalcRecord(BufferRow(R));
}

void TDataSet::FetchRows(TResultSet& Rows) {
  std::vector<int> ColumnOfField;
  BindFields(Rows.Columns, ColumnOfField);
  const size_t N = FFields.size();
  const size_t Width = size_t(Rows.Columns.size());
  const int Count = Rows.RowCount();
  bool HasCalc = false;
  bool Same = N == Width; // fields are the columns, in their order
  for (size_t I = 0; I < N; ++I) {
    HasCalc = HasCalc || FFields[I]->Calculated();
    Same = Same && ColumnOfField[I] == int(I);
  }
  FOrder.resize(size_t(Count));
  for (int R = 0; R < Count; ++R)
    FOrder[size_t(R)] = R;
  if (Same) {
    // The procedure's values become the rows; only values of another type are converted.
    FBuffer = std::move(Rows.Values);
    std::vector<QMetaType> Storage(N);
    for (size_t I = 0; I < N; ++I)
      Storage[I] = FieldStorageType(FFields[I]->DataType());
    for (size_t V = 0; V < FBuffer.size(); ++V) {
      const size_t I = V % N;
      if (FBuffer[V].metaType() != Storage[I])
        FBuffer[V] = CoerceValue(FFields[I]->DataType(), FBuffer[V], FFields[I]->FieldName());
    }
  } else {
    FBuffer.clear();
    FBuffer.reserve(size_t(Count) * N);
    for (int R = 0; R < Count; ++R)
      for (size_t I = 0; I < N; ++I) {
        const int C = ColumnOfField[I];
        TField* F = FFields[I].get();
        FBuffer.push_back(C < 0 ? FieldNull(F->DataType())
                                : CoerceValue(F->DataType(),
                                              Rows.Values[size_t(R) * Width + size_t(C)],
                                              F->FieldName()));
      }
  }
  if (HasCalc)
    for (int R = 0; R < Count; ++R)
      CalcRecord(BufferRow(R));
}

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

void TDataSet::Close() {
  if (!Active()) return;
  NotifyBeginReset();
  FBuffer.clear();
  FOrder.clear();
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

void TDataSet::ExecProc() {
  if (!Connection()) throw EDatabaseError(QStringLiteral("Набору данных не указано соединение."));
  QList<TColumnDef> Declared;
  TProcContext Context(*Connection(), FParameters);
  RunCommand(Context, Declared);
}

// --- navigation ------------------------------------------------------------

void TDataSet::MoveTo(int Position, bool Notify) {
  if (FOrder.empty()) {
    FCurrent = -1;
    return;
  }
  Position = std::clamp(Position, 0, int(FOrder.size()) - 1);
  if (Position == FCurrent) return;
  FCurrent = Position;
  if (Notify) {
    DataEvent(deDataSetScroll);
    if (AfterScroll) AfterScroll(this);
  }
}

void TDataSet::First() {
  CheckActive();
  CheckBrowseMode();
  MoveTo(0);
  FBof = true;
  FEof = FOrder.empty();
}

void TDataSet::Last() {
  CheckActive();
  CheckBrowseMode();
  MoveTo(int(FOrder.size()) - 1);
  FEof = true;
  FBof = FOrder.empty();
}

void TDataSet::Next() {
  CheckActive();
  CheckBrowseMode();
  if (FCurrent + 1 < int(FOrder.size())) {
    MoveTo(FCurrent + 1);
    FBof = FEof = false;
  } else {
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
  for (; Distance > 0 && !FEof; --Distance)
    Next();
  for (; Distance < 0 && !FBof; ++Distance)
    Prior();
}

void TDataSet::SetRecNo(int Value) {
  CheckActive();
  CheckBrowseMode();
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
  for (int Pos = 0; Pos < int(FOrder.size()); ++Pos) {
    const QVariant* Row = BufferRow(FOrder[size_t(Pos)]);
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
        Match = (Options & loPartialKey) ? S.startsWith(W, Case) : S.compare(W, Case) == 0;
      } else {
        Match = VarSameValue(V, Targets[K]);
      }
    }
    if (Match) {
      MoveTo(Pos);
      FBof = FEof = false;
      return true;
    }
  }
  return false;
}

// --- values ----------------------------------------------------------------

QVariant TDataSet::CurrentValue(int FieldIndex) const {
  if (FState == dsCalcFields && FCalcTarget) return FCalcTarget[FieldIndex];
  if (FState == dsEdit || FState == dsInsert) return FEditValues[size_t(FieldIndex)];
  const int Row = CurrentBufferRow();
  if (Row < 0) return FieldNull(FFields[size_t(FieldIndex)]->DataType());
  return BufferRow(Row)[FieldIndex];
}

QVariant TDataSet::OriginalValue(int FieldIndex) const {
  const int Row = CurrentBufferRow();
  if (Row < 0 || FState == dsInsert) return FieldNull(FFields[size_t(FieldIndex)]->DataType());
  return BufferRow(Row)[FieldIndex];
}

QVariant TDataSet::RowValue(int Row, int FieldIndex) const {
  if (Row < 0 || Row >= int(FOrder.size())) return QVariant();
  if (Row == FCurrent && (FState == dsEdit || FState == dsInsert))
    return FEditValues[size_t(FieldIndex)];
  return BufferRow(FOrder[size_t(Row)])[FieldIndex];
}

QString TDataSet::RowDisplayText(int Row, int FieldIndex) const {
  return FFields[size_t(FieldIndex)]->FormatValue(RowValue(Row, FieldIndex));
}

// --- notifications ---------------------------------------------------------

void TDataSet::AddDataSource(TDataSource* Source) {
  if (!FSources.contains(Source)) FSources.append(Source);
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
  FSources.removeAll(Source);
}

void TDataSet::DataEvent(int Event, TField* Field) {
  // Posting asks the controls for their pending input even while they are
  // disabled; everything else waits for EnableControls.
  if (ControlsDisabled() && Event != deUpdateRecord) return;
  const QList<TDataSource*> Sources = FSources;
  for (TDataSource* S : Sources)
    S->DataEvent(TDataEvent(Event), Field);
}

void TDataSet::SetState(TDataSetState State) {
  if (FState == State) return;
  FState = State;
  DataEvent(deUpdateState);
}

void TDataSet::DisableControls() {
  if (FDisableCount++ == 0) FDisabledState = FState;
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  if ((FDisabledState == dsInactive) != (FState == dsInactive))
    DataEvent(deActiveChange);
  else if (FDisabledState != FState)
    DataEvent(deUpdateState);
  if (FState != dsInactive) DataEvent(deDataSetChange);
}

void TDataSet::NotifyBeginReset() {
  for (TDataSource* S : std::as_const(FSources))
    S->BeginReset();
}

void TDataSet::NotifyEndReset() {
  for (TDataSource* S : std::as_const(FSources))
    S->EndReset();
}

void TDataSet::NotifyInsert(int Row, bool Begin) {
  for (TDataSource* S : std::as_const(FSources))
    Begin ? S->BeginInsertRow(Row) : S->EndInsertRow();
}

void TDataSet::NotifyRemove(int Row, bool Begin) {
  for (TDataSource* S : std::as_const(FSources))
    Begin ? S->BeginRemoveRow(Row) : S->EndRemoveRow();
}

TDataSet* ProcedureDataSet(QObject* Owner, const char* Name, const char* Procedure, bool ReadOnly) {
  auto* D = new TDataSet(Owner);
  D->setObjectName(QLatin1String(Name));
  D->SetCommandType(cmdStoredProc);
  D->SetCommandText(QLatin1String(Procedure) + QStringLiteral(";1"));
  D->SetReadOnly(ReadOnly);
  return D;
}
