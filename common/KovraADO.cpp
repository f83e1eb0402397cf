/*
 * Binds positional arguments to data sets, tests values for emptiness, and changes fields and
 * rows. OpenWithParams and ExecWithParams share BindParams, and DeleteRefusal asks its question
 * through OpenWithParams. DeleteByKey uses one shared command, pointed at the key field's
 * connection on each call.
 */
#include "KovraADO.h"

#include "Command.h"
#include "Connection.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Variant.h"

namespace {

// The command DeleteByKey runs lives to the end of the program and follows
// the connection of each call: a program has one, and a test may hold several.
TCommand& SharedCommand(TConnection* Connection) {
  static TCommand* Command = new TCommand();
  if (Command->Connection() != Connection) Command->SetConnection(Connection);
  return *Command;
}

} // namespace

bool IsEmptyValue(const QVariant& Value) {
  const int Type = VarType(Value);
  switch (Type) {
  case varEmpty:
  case varNull:
    return true;
  case varSmallint:
  case varInteger:
    return Value.toInt() == 0;
  case varSingle:
  case varDouble:
    return Value.toDouble() == 0.0;
  case varCurrency:
    return Value.value<TCurrency>().Value == 0;
  case varDate:
    // Day zero of the date type: an unset date.
    if (Value.metaType().id() == QMetaType::QTime) return Value.toTime() == QTime(0, 0);
    // An invalid date and 30.12.1899 both count as unset, whatever time of day goes with that
    // date.
    return !Value.toDateTime().isValid() || Value.toDate() == QDate(1899, 12, 30);
  case varUString:
  case varString: {
    const QString S = Value.toString();
    // A string holding just one NUL character counts as empty too.
    return S.isEmpty() || (S.size() == 1 && S.at(0).unicode() == 0);
  }
  case varBoolean:
    return !Value.toBool();
  default:
    throw EVariantError(
        QStringLiteral("Проверка пустого значения. Переменная неопределенного типа %1.")
            .arg(Type, 0, 16));
  }
}

void DeleteByKey(const QString& Table, TField* KeyField, const QString& KeyColumn) {
  TConnection* Connection = KeyField->DataSet()->Connection();
  const TBackEnd& D = Connection->BackEnd();
  const QString Column = KeyColumn == u"*" ? KeyField->FieldName() : KeyColumn;
  TCommand& Command = SharedCommand(Connection);
  Command.SetCommandText(QStringLiteral("DELETE FROM ") + D.QuoteName(Table) +
                         QStringLiteral(" WHERE ") + D.QuoteName(Column) + QStringLiteral(" = :K"));
  // The names are quoted into the text, but the key is bound as a parameter, in its string form
  // whatever the field's type.
  Command.Parameters()[0].SetValue(KeyField->AsString());
  Command.Execute();
}

namespace {

void BindParams(TDataSet* DataSet, const TArgs& Args) {
  // A procedure's parameter 0 is its return value, so arguments start at 1: for {What, Id}, What
  // goes to Params[1] and Id to Params[2]. Arguments beyond the last parameter are ignored.
  const int First = DataSet->CommandType() == cmdStoredProc ? 1 : 0;
  TParameters& Params = DataSet->Parameters();
  for (int I = First; I < Params.Count(); ++I) {
    const int A = I - First;
    if (A >= Args.size()) {
      // Parameters left without an argument are overwritten with Null, so a value from an earlier
      // call cannot linger.
      Params[I].SetValue(VarNull());
      continue;
    }
    const TArg& Arg = Args[A];
    if (!Arg.Bindable())
      throw EConvertError(
          QStringLiteral("Неопределённый тип параметра (%1).").arg(int(Arg.Kind())));
    if (Arg.Kind() == vtAnsiString)
      Params[I].SetValue(QString::fromUtf8(Arg.Value().toByteArray()));
    else
      Params[I].SetValue(Arg.Value());
  }
}

} // namespace

void OpenWithParams(TDataSet* DataSet, const TArgs& Args) {
  // Closed before binding, so that Open runs the query again with the new values.
  DataSet->Close();
  BindParams(DataSet, Args);
  DataSet->Open();
}

void ExecWithParams(TDataSet* DataSet, const TArgs& Args) {
  BindParams(DataSet, Args);
  DataSet->ExecProc();
}

bool HasRecords(TDataSet* DataSet) {
  return DataSet->Active() && !DataSet->IsEmpty();
}

void SetFieldValue(TField* Field, const QVariant& Value) {
  if (!VarIsClear(Value)) {
    // An equal value is skipped before EnsureEditing, so assigning what is already there does not
    // put the data set into edit state.
    if (!VarSameValue(Field->Value(), Value)) {
      EnsureEditing(Field->DataSet());
      Field->SetValue(Value);
    }
    return;
  }
  Field->Clear();
}

void EnsureEditing(TDataSet* DataSet) {
  if (DataSet->State() != dsEdit && DataSet->State() != dsInsert) DataSet->Edit();
}

QString DeleteRefusal(const QString& What, int Id) {
  TDataSet Check;
  Check.SetCommandType(cmdStoredProc);
  Check.SetReadOnly(true);
  Check.SetCommandText(QStringLiteral("CheckDelete;1"));
  OpenWithParams(&Check, {What, Id});
  // No row from the check means no objection, the same as an empty Refusal.
  return HasRecords(&Check) ? Check.FieldByName(QStringLiteral("Refusal"))->AsString() : QString();
}
