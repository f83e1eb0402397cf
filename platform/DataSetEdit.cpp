// Editing a data set's records and posting them to the update table.
#include "DataSet.h"

#include "Secrets.h"

#include "Connection.h"
#include "DataSource.h"
#include "Exceptions.h"

#include <QSqlQuery>

// Called before new rows enter the buffer. Post may throw, which stops the caller and leaves the
// record in editing. A new record filled just by OnNewRecord counts as not modified and is
// dropped.
void TDataSet::CheckBrowseMode() {
  // Leaving a record that is being edited posts it, or drops it when
  // nothing was assigned.
  if (FState == dsEdit || FState == dsInsert) {
    if (FModified)
      Post();
    else
      Cancel();
  }
}

void TDataSet::CheckEditable() {
  CheckActive();
  if (FReadOnly) throw EDatabaseError(QStringLiteral("Набор данных только для чтения."));
}

bool TDataSet::Modified() const {
  return (FState == dsEdit || FState == dsInsert) && FModified;
}

// Works on a copy: the buffer row keeps the values as read until Post, which lets Cancel simply
// drop the copy and PostToDatabase compare old with new. A second call while editing does nothing,
// and an empty data set gets a new record instead.
void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert) return;
  CheckEditable();
  if (FOrder.empty()) {
    Append();
    return;
  }
  const QVariant* Row = BufferRow(CurrentBufferRow());
  FEditValues.assign(Row, Row + FFields.size());
  FAssigned.assign(FFields.size(), 0);
  FModified = false;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  if (AfterEdit) AfterEdit(this);
}

// The new row goes to the end of the buffer whatever its display position; the position lives in
// FOrder alone, so the buffer numbers of the other rows stay valid.
void TDataSet::BeginNewRecord(int Position) {
  CheckEditable();
  CheckBrowseMode();
  // Clamped after CheckBrowseMode, which may have removed a record: Append over an untouched new
  // record among 5 asks for position 5, finds 4 records left and uses 4.
  Position = std::clamp(Position, 0, int(FOrder.size()));
  NotifyInsert(Position, true);
  const int Row = int(FBuffer.size() / std::max<size_t>(FFields.size(), 1));
  for (const auto& F : FFields)
    FBuffer.push_back(FieldNull(F->DataType()));
  FOrder.insert(FOrder.begin() + Position, Row);
  FCurrent = Position;
  FEditValues.assign(BufferRow(Row), BufferRow(Row) + FFields.size());
  FAssigned.assign(FFields.size(), 0);
  FState = dsInsert;
  FBof = FEof = false;
  NotifyInsert(Position, false);
  // The state is already dsInsert, so the handler can assign fields. If it throws, Cancel takes
  // the row out again before the error goes on.
  if (OnNewRecord) {
    try {
      OnNewRecord(this);
    } catch (...) {
      Cancel();
      throw;
    }
  }
  // The handler's assignments stay marked in FAssigned and so reach the INSERT, but do not make
  // the record modified: leaving it untouched by the user cancels it.
  FModified = false;
  CalcRecord(FEditValues.data());
  DataEvent(deUpdateState);
  DataEvent(deDataSetChange);
  if (AfterInsert) AfterInsert(this);
}

void TDataSet::Insert() {
  // With no current record FCurrent is -1, and the new one goes to position 0.
  BeginNewRecord(std::max(FCurrent, 0));
}

void TDataSet::Append() {
  BeginNewRecord(int(FOrder.size()));
}

// Has two targets. While calculated fields are being filled it writes into FCalcTarget and accepts
// calculated fields alone; in editing it writes into FEditValues and refuses them.
void TDataSet::SetFieldValue(TField* Field, const QVariant& Value) {
  const size_t I = size_t(Field->Index());
  if (FState == dsCalcFields) {
    if (!Field->Calculated())
      throw EDatabaseError(
          QStringLiteral("Поле «%1» нельзя изменить при расчёте.").arg(Field->FieldName()));
    FCalcTarget[I] = CoerceValue(Field->DataType(), Value, Field->DisplayLabel());
    return;
  }
  if (FState != dsEdit && FState != dsInsert)
    throw EDatabaseError(QStringLiteral("Набор данных не в режиме редактирования или вставки."));
  if (Field->ReadOnly() || Field->Calculated())
    throw EDatabaseError(QStringLiteral("Поле «%1» нельзя изменить.").arg(Field->DisplayLabel()));
  // A secret that could not be sealed again is not taken.
  if (IsSecret(Field) && !Secrets::HasKey()) Secrets::Seal(QString());
  // Coerced before the marks are set, so a value that fails conversion leaves the field
  // unassigned.
  FEditValues[I] = CoerceValue(Field->DataType(), Value, Field->DisplayLabel());
  FAssigned[I] = 1;
  FModified = true;
  // Calculated fields follow each assignment. No endless recursion arises: the state is
  // dsCalcFields during the handler, so its assignments take the branch above and return.
  CalcRecord(FEditValues.data());
  DataEvent(deFieldChange, Field);
}

// The database comes before the buffer. A throw from BeforePost, the checks or the engine
// therefore leaves the state and FEditValues in place, and the user can correct the record and
// post again. BeforePost precedes CheckTexts, so what it assigns is checked too.
void TDataSet::Post() {
  CheckActive();
  if (FState != dsEdit && FState != dsInsert)
    throw EDatabaseError(QStringLiteral("Набор данных не в режиме редактирования или вставки."));
  DataEvent(deUpdateRecord);
  if (BeforePost) BeforePost(this);
  CheckTexts();
  if (!FUpdateTable.isEmpty() || FCommandType == cmdTable) {
    try {
      PostToDatabase();
    } catch (const EDatabaseConflict&) {
      throw;
    } catch (const EDatabaseError& E) {
      // The column the database named is called by the field's caption.
      TField* F = E.Field().isEmpty() ? nullptr : FindField(E.Field());
      if (!F) throw;
      QString Message = E.Message();
      // For a field "ModlName" captioned "Model", «ModlName» in the message becomes «Model»; the
      // field name itself still travels with the error.
      Message.replace(QStringLiteral("«%1»").arg(E.Field()),
                      QStringLiteral("«%1»").arg(F->DisplayLabel()));
      throw EDatabaseError(Message, E.Detail(), F->FieldName());
    }
  }
  // Copied after PostToDatabase, which needs the old values of this row and may replace
  // FEditValues with what the table stored. The calculated fields are then filled anew from those
  // values.
  QVariant* Row = BufferRow(CurrentBufferRow());
  std::copy(FEditValues.begin(), FEditValues.end(), Row);
  CalcRecord(Row);
  FEditValues.clear();
  FAssigned.clear();
  FModified = false;
  SetState(dsBrowse);
  if (!FIndexFieldNames.isEmpty()) ApplyOrder();
  DataEvent(deDataSetChange);
  if (AfterPost) AfterPost(this);
}

// An edit has not touched the buffer, so dropping the copy is enough; a new record must also leave
// FOrder. In any other state nothing happens and AfterCancel is not called.
void TDataSet::Cancel() {
  if (FState == dsEdit) {
    FEditValues.clear();
    FAssigned.clear();
    FModified = false;
    SetState(dsBrowse);
    DataEvent(deRecordChange);
  } else if (FState == dsInsert) {
    const int Position = FCurrent;
    const int Row = FOrder[size_t(Position)];
    NotifyRemove(Position, true);
    FOrder.erase(FOrder.begin() + Position);
    // The new record was the last row of the buffer: give its room back.
    if (size_t(Row + 1) * FFields.size() == FBuffer.size())
      FBuffer.resize(FBuffer.size() - FFields.size());
    FEditValues.clear();
    FAssigned.clear();
    FModified = false;
    FState = dsBrowse;
    // The record that moved into the place becomes current, or the last one: cancelling at
    // position 5 with 5 records left gives 4.
    FCurrent = FOrder.empty() ? -1 : std::min(Position, int(FOrder.size()) - 1);
    NotifyRemove(Position, false);
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
  } else {
    return;
  }
  if (AfterCancel) AfterCancel(this);
}

// A new record is just cancelled, as the table does not have it yet. Otherwise the table comes
// first: if BeforeDelete or the engine throws, the record stays in view.
void TDataSet::Delete() {
  CheckEditable();
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FOrder.empty()) throw EDatabaseError(QStringLiteral("Нет записи для удаления."));
  if (FState == dsEdit) Cancel();
  if (BeforeDelete) BeforeDelete(this);
  if (!FUpdateTable.isEmpty() || FCommandType == cmdTable) DeleteFromDatabase();
  const int Position = FCurrent;
  NotifyRemove(Position, true);
  // Just the display entry goes. The row stays in the buffer, so the buffer rows in FOrder and the
  // positions in FSealed remain right for the other records.
  FOrder.erase(FOrder.begin() + Position);
  FCurrent = FOrder.empty() ? -1 : std::min(Position, int(FOrder.size()) - 1);
  FEof = FOrder.empty();
  NotifyRemove(Position, false);
  DataEvent(deDataSetChange);
  if (AfterDelete) AfterDelete(this);
  if (AfterScroll) AfterScroll(this);
}

namespace {

// A text refused before it reaches the engine: one with the character of
// code 0, or one longer (in characters) than Size when a size is known.
void CheckText(const TField& F, const QVariant& V, int Size) {
  if (VarIsClear(V)) return;
  const QString Text = V.toString();
  if (Text.contains(QChar(0)))
    throw EDatabaseError(TBackEnd::NulRefusal(F.DisplayLabel()), QString(), F.FieldName());
  const qsizetype Length = TextLength(Text);
  if (Size > 0 && Length > Size)
    throw EDatabaseError(
        QStringLiteral("Текст поля «%1» длиннее допустимого: %2 знаков при наибольших %3.")
            .arg(F.DisplayLabel())
            .arg(Length)
            .arg(Size),
        QString(), F.FieldName());
}

} // namespace

// Unassigned texts are not checked, so an old value that breaks a limit does not block an edit of
// another field. This runs without an update table too; PostToDatabase checks again with the
// column's size.
void TDataSet::CheckTexts() {
  for (const auto& F : FFields) {
    const size_t I = size_t(F->Index());
    if (F->Calculated() || !FAssigned[I] || !IsTextType(F->DataType())) continue;
    CheckText(*F, FEditValues[I], F->Size());
  }
}

// What a column stores of a field's value: a secret sealed.
QVariant TDataSet::Stored(const TField* Field, const QVariant& Value) const {
  // An empty value is not sealed, so it reaches the column as null and the required-field check
  // and later reads see it as empty.
  if (!IsSecret(Field) || VarIsClear(Value)) return Value;
  return Secrets::Seal(Value.toString());
}

// Builds one INSERT or UPDATE from FEditValues, then reads the row back into FEditValues and
// FSealed. The buffer row is left to Post, as it holds the old values the UPDATE is checked
// against.
void TDataSet::PostToDatabase() {
  if (!Connection()) throw EDatabaseError(QStringLiteral("Набору данных не указано соединение."));
  const QString Table = FUpdateTable.isEmpty() ? FCommandText.trimmed() : FUpdateTable;
  const TTableInfo& Info = Connection()->TableInfo(Table);
  const TBackEnd& D = Connection()->BackEnd();
  const QString KeyName = FKeyField.isEmpty() ? Info.PrimaryKey() : FKeyField;
  // The key must be a field of the data set, since its value is taken from the record.
  TField* Key = KeyName.isEmpty() ? nullptr : FindField(KeyName);
  if (!Key)
    throw EDatabaseError(
        QStringLiteral("Нельзя записать: для таблицы «%1» не определён ключ записи.").arg(Table));

  // The data set's fields that are columns of the table, with the table's
  // sizes where the data set does not know them.
  QList<TField*> Columns;
  QStringList Names;
  for (const auto& F : FFields) {
    if (F->Calculated()) continue;
    const TColumnInfo* C = Info.Find(F->FieldName());
    if (!C) continue;
    const size_t I = size_t(F->Index());
    // The table's size counts where the data set's field has none of its own.
    if (IsTextType(C->DataType) && FAssigned[I]) CheckText(*F, FEditValues[I], C->Size);
    // A required column left empty is named as the user knows it, before
    // the engine is asked: emptied in an edit, or never filled in a new
    // record where the column has no default.
    const bool Empty = VarIsClear(FEditValues[I]) &&
                       (FAssigned[I] || (FState == dsInsert && !C->HasDefault));
    // Identity and generated columns are excepted because the database fills them.
    if (C->NotNull && !C->Identity && !C->Generated && Empty)
      throw EDatabaseError(
          QStringLiteral("Не заполнено обязательное поле «%1».").arg(F->DisplayLabel()), QString(),
          F->FieldName());
    // Columns and Names run in parallel; the statements and the read-back below rely on the same
    // index in both.
    Columns.append(F.get());
    Names.append(D.QuoteName(C->Name));
  }
  const TColumnInfo* KeyColumn = Info.Find(Key->FieldName());
  const QString KeySql = D.QuoteName(KeyColumn ? KeyColumn->Name : Key->FieldName());
  QString Sql;
  QVariantList Binds;
  if (FState == dsInsert) {
    QStringList Cols, Marks;
    // Unassigned fields are left out so that the column defaults apply; a field assigned null is
    // sent as null and gets no default.
    for (int I = 0; I < Columns.size(); ++I)
      if (FAssigned[size_t(Columns[I]->Index())] &&
          !Info.Find(Columns[I]->FieldName())->Generated) {
        Cols.append(Names[I]);
        Marks.append(QStringLiteral("?"));
        Binds.append(Stored(Columns[I], FEditValues[size_t(Columns[I]->Index())]));
      }
    Sql = QStringLiteral("INSERT INTO ") + D.QuoteName(Info.Name);
    if (Cols.isEmpty())
      Sql += QStringLiteral(" DEFAULT VALUES");
    else
      Sql += QStringLiteral(" (") + Cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
             Marks.join(QStringLiteral(", ")) + QLatin1Char(')');
  } else {
    const QVariant* Original = BufferRow(CurrentBufferRow());
    QStringList Sets, Checks;
    QVariantList CheckBinds;
    for (int I = 0; I < Columns.size(); ++I) {
      const size_t Index = size_t(Columns[I]->Index());
      const QVariant& New = FEditValues[Index];
      const QVariant& Old = Original[Index];
      // Values decide here, not FAssigned: a field changed from 5 to 7 and back to 5 is not
      // written. Two empty values count as the same.
      const bool Same = (VarIsClear(New) && VarIsClear(Old)) ||
                        (!VarIsClear(New) && !VarIsClear(Old) && VarSameValue(New, Old));
      if (Same || Info.Find(Columns[I]->FieldName())->Generated) continue;
      Sets.append(Names[I] + QStringLiteral(" = ?"));
      Binds.append(Stored(Columns[I], New));
      // Another user's change of the same column since we read the row
      // makes the update miss, instead of overwriting it.
      Checks.append(D.NullSafeEquals(Names[I], QStringLiteral("?"), Columns[I]->DataType()));
      // The buffer holds the opened secret while the column holds the sealed one, so the test
      // needs the sealed text as it was read.
      const auto Sealed = FSealed.find(size_t(CurrentBufferRow()) * FFields.size() + Index);
      CheckBinds.append(IsSecret(Columns[I]) && Sealed != FSealed.end() ? Sealed->second : Old);
    }
    // Nothing differs, so no statement runs; Post still ends the edit as usual.
    if (Sets.isEmpty()) return;
    Sql = QStringLiteral("UPDATE ") + D.QuoteName(Info.Name) + QStringLiteral(" SET ") +
          Sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + KeySql +
          QStringLiteral(" = ?");
    // The order of binds follows the "?"s: new values, key, old values. The key is the one read,
    // so a row whose key is being changed is still found.
    Binds.append(Original[Key->Index()]);
    for (const QString& C : Checks)
      Sql += QStringLiteral(" AND ") + C;
    Binds.append(CheckBinds);
  }
  // The returned key serves both statements: it gives the key assigned to a new row, and for an
  // UPDATE its absence shows that no row matched.
  Sql += QStringLiteral(" RETURNING ") + KeySql;
  QVariant KeyValue;
  {
    QSqlQuery Q = Connection()->Execute(Sql, Binds);
    if (!Q.next()) {
      if (Q.lastError().isValid()) Connection()->RaiseError(Q.lastError());
      throw EDatabaseError(
          QStringLiteral("Запись не сохранена: её изменил или удалил другой пользователь. "
                         "Обновите данные и повторите изменение."));
    }
    KeyValue = Q.value(0);
  }
  // What the database stored (the key it assigned, defaults, values its
  // triggers keep) becomes the record.
  QSqlQuery Q = Connection()->Execute(
      QStringLiteral("SELECT ") + Names.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
          D.QuoteName(Info.Name) + QStringLiteral(" WHERE ") + KeySql + QStringLiteral(" = ?"),
      {KeyValue});
  // The write has succeeded, so a row that cannot be read back is no error: the record keeps the
  // values entered.
  if (!Q.next()) return;
  for (int I = 0; I < Columns.size(); ++I) {
    TField* F = Columns[I];
    QVariant V = CoerceValue(F->DataType(), Q.value(I), F->FieldName());
    if (IsSecret(F)) {
      const size_t At = size_t(CurrentBufferRow()) * FFields.size() + size_t(F->Index());
      // The old sealed text goes even when the new value is empty; a new one takes its place, so
      // that the next UPDATE tests against what the column now holds.
      FSealed.erase(At);
      if (!VarIsClear(V)) {
        FSealed[At] = V;
        V = Secrets::Open(V.toString());
      }
    }
    FEditValues[size_t(F->Index())] = V;
  }
}

// The key alone picks the row: unlike an UPDATE, a change another user made to other columns does
// not stop it. Delete has dropped any edit before this, and the key comes from the buffer row as
// read.
void TDataSet::DeleteFromDatabase() {
  if (!Connection()) throw EDatabaseError(QStringLiteral("Набору данных не указано соединение."));
  const QString Table = FUpdateTable.isEmpty() ? FCommandText.trimmed() : FUpdateTable;
  const TTableInfo& Info = Connection()->TableInfo(Table);
  const QString KeyName = FKeyField.isEmpty() ? Info.PrimaryKey() : FKeyField;
  TField* Key = KeyName.isEmpty() ? nullptr : FindField(KeyName);
  if (!Key)
    throw EDatabaseError(
        QStringLiteral("Нельзя удалить: для таблицы «%1» не определён ключ записи.").arg(Table));
  const TBackEnd& D = Connection()->BackEnd();
  const TColumnInfo* C = Info.Find(Key->FieldName());
  Connection()->Execute(QStringLiteral("DELETE FROM ") + D.QuoteName(Info.Name) +
                            QStringLiteral(" WHERE ") +
                            D.QuoteName(C ? C->Name : Key->FieldName()) + QStringLiteral(" = ?"),
                        {BufferRow(CurrentBufferRow())[Key->Index()]});
}
