// Fetching: every way rows come into a data set's buffer.
#include "BackEnd.h"
#include "Connection.h"
#include "DataSet.h"

#include "Secrets.h"
#include "Exceptions.h"
#include "RowReader.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>


// Fills ColumnOfField with one entry per field: the index of its result column, matched by name
// without regard to case, or -1 for a calculated field. Declared fields are kept as they are;
// otherwise the list is first rebuilt from the columns. A data field with no column throws, so
// after a normal return -1 can only mean a calculated field.
void TDataSet::BindFields(const QList<TColumnDef>& Columns, std::vector<int>& ColumnOfField) {
  if (!FDeclaredFields) {
    // Fields follow the result; a field of the same name and type is kept, so
    // what a form set on it (caption, format) survives a re-query.
    std::vector<std::unique_ptr<TField>> Old = std::move(FFields);
    FFields.clear();
    for (const TColumnDef& C : Columns) {
      std::unique_ptr<TField> F;
      // A field taken over leaves a null in Old, hence the test of O here and below. Data fields
      // still in Old at the end are destroyed, so a pointer held to a field whose name or type
      // changed is no longer valid.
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
    // Calculated fields added to the result's come after its columns.
    for (auto& O : Old)
      if (O && O->Calculated()) {
        O->FIndex = int(FFields.size());
        FFields.push_back(std::move(O));
      }
  }
  ColumnOfField.assign(FFields.size(), -1);
  for (size_t I = 0; I < FFields.size(); ++I) {
    TField* F = FFields[I].get();
    if (F->Calculated()) continue;
    for (int C = 0; C < Columns.size(); ++C)
      if (Columns[C].Name.compare(F->FieldName(), Qt::CaseInsensitive) == 0) {
        ColumnOfField[I] = C;
        // A size already set on the field wins; only a text field with size 0 takes the column's.
        if (F->FSize == 0 && IsTextType(F->DataType())) F->FSize = Columns[C].Size;
        break;
      }
    if (ColumnOfField[I] < 0)
      throw EDatabaseError(QStringLiteral("Поле «%1» не найдено.").arg(F->FieldName()));
  }
}

// Types and sizes come from the back end, then a declared column of the same name overrides them.
// Its size counts only when above 0: declared with size 0 over a described size of 50, the column
// stays at 50.
QList<TColumnDef> TDataSet::ColumnsOf(const QSqlQuery& Query,
                                      const QList<TColumnDef>& Declared) const {
  const QSqlRecord Record = Query.record();
  QList<TColumnDef> Columns;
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
  return Columns;
}

// Steps to the first row before looking at the columns, since an expression can be typed only by a
// stored value. The row is then already consumed: Has must go on to FetchRows with Fetched true,
// or that row would be skipped.
QList<TColumnDef> TDataSet::ColumnsOf(TRowSource& Rows, bool& Has) {
  Has = Rows.Next();
  QList<TColumnDef> Columns;
  for (int C = 0; C < Rows.ColumnCount(); ++C) {
    TColumnDef D;
    D.Name = Rows.ColumnName(C);
    D.DataType = TBackEnd::TypeFromDeclared(Rows.DeclaredType(C), D.Size);
    if (D.DataType == ftUnknown) {
      // An expression: typed by what the first row holds.
      switch (Has ? Rows.Storage(C) : stNull) {
      case stInteger:
        D.DataType = ftInteger;
        break;
      case stReal:
        D.DataType = ftFloat;
        break;
      case stBlob:
        D.DataType = ftBlob;
        break;
      // Text, a null in the first row and a result with no rows all end here, as a string.
      default:
        D.DataType = ftString;
        break;
      }
    }
    Columns.append(D);
  }
  return Columns;
}

// Identifies a read by its command text and parameter values in order; FetchRows compares it with
// the last one to guess the row count.
QVariantList TDataSet::ReadSignature() const {
  QVariantList R{FCommandText};
  for (int I = 0; I < FParameters.Count(); ++I)
    R.append(FParameters[I].Value());
  return R;
}

int TDataSet::FetchRows(TRowSource& Rows, const QList<TColumnDef>& Columns, bool Fetched,
                        bool Has, bool Append) {
  std::vector<int> ColumnOfField;
  BindFields(Columns, ColumnOfField);
  const size_t N = FFields.size();
  std::vector<TFieldType> Types(N);
  std::vector<QVariant> Nulls(N);
  for (size_t I = 0; I < N; ++I) {
    Types[I] = FFields[I]->DataType();
    Nulls[I] = FieldNull(Types[I]);
  }
  // The first new buffer row: 12 values held at 4 fields a row make 3 rows, so appended ones start
  // at 3. The max avoids a division by zero when there are no fields.
  const int First = Append ? int(FBuffer.size() / std::max<size_t>(N, 1)) : 0;
  if (!Append) {
    const QVariantList Read = ReadSignature();
    // Only a hint for reserve: if the same read gave 500 rows last time, 8 fields reserve 4000
    // values. A wrong guess does not change the result.
    const size_t Expected = Read == FLastRead ? FLastRows : 0;
    FLastRead = Read;
    FBuffer.clear();
    FOrder.clear();
    FFilteredOut.clear();
    FBuffer.reserve(Expected * N);
    FOrder.reserve(Expected);
  }
  if (!Fetched) Has = Rows.Next();
  int Row = 0;
  QVariant Coerced;
  for (; Has; Has = Rows.Next()) {
    // Each pass must push exactly one value, or all later values would shift to the wrong field;
    // hence the continue after every push.
    for (size_t I = 0; I < N; ++I) {
      const int C = ColumnOfField[I];
      const TStorage S = C < 0 ? stNull : Rows.Storage(C);
      // A calculated field has no column and gets a typed null to hold its place until CalcRecords
      // runs.
      if (S == stNull) {
        FBuffer.push_back(Nulls[I]);
        continue;
      }
      const TFieldType T = Types[I];
      // The common cases, kept short: text into text, integers into integers.
      if (IsTextType(T) && S == stText) {
        FBuffer.emplace_back(Rows.Text(C));
        continue;
      }
      if ((T == ftInteger || T == ftSmallint || T == ftLargeint || T == ftBoolean) &&
          S == stInteger) {
        const qint64 X = Rows.Int64(C);
        if (T == ftBoolean) {
          FBuffer.emplace_back(X != 0);
          continue;
        }
        if (T == ftLargeint) {
          FBuffer.emplace_back(qlonglong(X));
          continue;
        }
        if (T == ftInteger && X >= std::numeric_limits<int>::min() &&
            X <= std::numeric_limits<int>::max()) {
          FBuffer.emplace_back(int(X));
          continue;
        }
        // A number out of range is not cut by the cast: 70000 for an ftSmallint field matches no
        // branch here and falls to the general conversion below.
        if (T == ftSmallint && X >= std::numeric_limits<short>::min() &&
            X <= std::numeric_limits<short>::max()) {
          FBuffer.emplace_back(QVariant::fromValue(short(X)));
          continue;
        }
      } else if (T == ftFloat && (S == stReal || S == stInteger)) {
        FBuffer.emplace_back(Rows.Double(C));
        continue;
      }
      // Everything else goes through the general conversion.
      const QVariant V = Rows.Value(C);
      if (V.metaType() == FieldStorageType(T) || T == ftUnknown) {
        FBuffer.push_back(V);
      } else if (TryCoerceValue(T, V, Coerced)) {
        FBuffer.push_back(std::move(Coerced));
      } else {
        throw EConvertError(QStringLiteral("«%1» не является допустимым значением для поля «%2».")
                                .arg(V.toString(), FFields[I]->FieldName()));
      }
    }
    // Row counts from 0 in this call, which is the buffer row only when the buffer was cleared
    // first; appended rows would need First added.
    if (!Append) FOrder.push_back(Row);
    ++Row;
  }
  if (!Append) FLastRows = size_t(Row);
  // Secrets are opened before the calculated fields are worked out, so CalcRecord gets rows with
  // the opened values.
  OpenSecrets(First, Row);
  CalcRecords(First, Row);
  return Row;
}

// Takes a result already held in memory. When fields and columns line up, its values are moved
// out, so the caller must not read Rows.Values afterwards; otherwise they are converted one by one
// into field order.
int TDataSet::FetchRows(TResultSet& Rows, bool Append) {
  std::vector<int> ColumnOfField;
  BindFields(Rows.Columns, ColumnOfField);
  const size_t N = FFields.size();
  const size_t Width = size_t(Rows.Columns.size());
  const int Count = Rows.RowCount();
  const int First = Append ? int(FBuffer.size() / std::max<size_t>(N, 1)) : 0;
  // Two columns bound to two fields as 0, 1 keep this true; one more calculated field makes N 3
  // against a Width of 2, and the rows are rebuilt value by value.
  bool Same = N == Width; // fields are the columns, in their order
  for (size_t I = 0; I < N; ++I) {
    Same = Same && ColumnOfField[I] == int(I);
  }
  if (!Append) {
    FFilteredOut.clear();
    FOrder.resize(size_t(Count));
    for (int R = 0; R < Count; ++R)
      FOrder[size_t(R)] = R;
  }
  if (Same) {
    // The procedure's values become the rows; only values of another type are converted.
    const size_t From = size_t(First) * N;
    if (Append)
      FBuffer.insert(FBuffer.end(), std::make_move_iterator(Rows.Values.begin()),
                     std::make_move_iterator(Rows.Values.end()));
    else
      FBuffer = std::move(Rows.Values);
    std::vector<QMetaType> Storage(N);
    for (size_t I = 0; I < N; ++I)
      Storage[I] = FieldStorageType(FFields[I]->DataType());
    // Starts at From, so rows from earlier fetches, whose secrets are already opened, are left
    // alone. V % N gives the field, as each row is N values wide.
    for (size_t V = From; V < FBuffer.size(); ++V) {
      const size_t I = V % N;
      if (FBuffer[V].metaType() != Storage[I])
        FBuffer[V] = CoerceValue(FFields[I]->DataType(), FBuffer[V], FFields[I]->FieldName());
    }
  } else {
    if (!Append) FBuffer.clear();
    FBuffer.reserve(FBuffer.size() + size_t(Count) * N);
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
  OpenSecrets(First, Count);
  CalcRecords(First, Count);
  return Count;
}


// Goes by the field's name, but only for text that comes from the result; a calculated field has
// no stored form to keep.
bool TDataSet::IsSecret(const TField* Field) const {
  return !Field->Calculated() && IsTextType(Field->DataType()) &&
         Secrets::IsSecretField(Field->FieldName());
}

// The secrets are kept as stored, and shown and edited opened.
void TDataSet::OpenSecrets(int First, int Count) {
  // Starting at row 0 means the buffer was filled anew, so the sealed values kept for the former
  // rows no longer apply.
  if (First == 0) FSealed.clear();
  for (const auto& F : FFields) {
    if (!IsSecret(F.get())) continue;
    const size_t I = size_t(F->Index());
    for (int R = First; R < First + Count; ++R) {
      QVariant& V = BufferRow(R)[I];
      if (VarIsClear(V)) continue;
      // Saved before V is overwritten, under the value's flat position in the buffer: row 3, field
      // 2 of 5 gives 3 * 5 + 2 = 17. The keys hold only while the rows keep their places and the
      // field count stays the same.
      FSealed[size_t(R) * FFields.size() + I] = V;
      V = Secrets::Open(V.toString());
    }
  }
}

// Looks for a calculated field first, so that without one the rows are not walked at all.
void TDataSet::CalcRecords(int First, int Count) {
  bool HasCalc = false;
  for (const auto& F : FFields)
    HasCalc = HasCalc || F->Calculated();
  if (HasCalc)
    for (int R = First; R < First + Count; ++R)
      CalcRecord(BufferRow(R));
}
