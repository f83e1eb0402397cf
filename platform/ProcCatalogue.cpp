/*
 * Keeps procedures under lower-cased names and runs them on a connection. A caller can have
 * DescribeParams fill the parameter list, set the inputs, and then pass Execute that list with a
 * TProcContext built over the same one, since Execute clears outputs in the list while the body
 * writes them through the context. The body leaves its rows in the context as a query or as built
 * rows. The context holds references, so the connection and the list must outlive it.
 */
#include "ProcCatalogue.h"

#include "FieldType.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Transaction.h"
#include "Variant.h"

namespace {

QString Bare(const QString& Name) {
  return Name.startsWith(QLatin1Char('@')) ? Name.mid(1) : Name;
}

} // namespace

// "DV" also finds "@DV", but "@DV" does not find a parameter stored as "DV".
const TParameter* TProcContext::Find(const QString& Name) const {
  if (const TParameter* P = FParameters.FindParam(Name)) return P;
  if (const TParameter* P = FParameters.FindParam(QLatin1Char('@') + Bare(Name))) return P;
  throw EDatabaseError(QStringLiteral("Параметр «%1» не найден.").arg(Name));
}

// Give exactly one value per column: the run is flat, so a short row would shift all that follow.
void TResultSet::AddRowAs(std::initializer_list<QVariant> Row) {
  int I = 0;
  for (const QVariant& V : Row) {
    const TColumnDef& C = Columns[I++];
    Values.push_back(CoerceValue(C.DataType, V, C.Name));
  }
}

QVariant TProcContext::Param(const QString& Name) const {
  const TParameter* P = Find(Name);
  return P->IsNull() ? FieldNull(P->DataType()) : P->BoundValue();
}

int TProcContext::ParamInt(const QString& Name, int Default) const {
  const QVariant V = Param(Name);
  if (VarIsClear(V)) return Default;
  // The parameter may be declared with another type, so its value is converted once more.
  return CoerceValue(ftInteger, V, Name).toInt();
}

QString TProcContext::ParamText(const QString& Name) const {
  const QVariant V = Param(Name);
  return VarIsClear(V) ? QString() : V.toString();
}

bool TProcContext::ParamIsNull(const QString& Name) const {
  return Find(Name)->IsNull();
}

void TProcContext::SetParam(const QString& Name, const QVariant& Value) {
  const_cast<TParameter*>(Find(Name))->SetValue(Value);
}

QSqlQuery TProcContext::Exec(const QString& Sql, const QVariantList& Binds) {
  return FConnection.Execute(Sql, Binds);
}

void TProcContext::SetResult(QSqlQuery&& Query) {
  // The two kinds of result exclude each other; the last one set stands.
  FRows.reset();
  FQuery.emplace(std::move(Query));
}

void TProcContext::SetResult(TResultSet&& Rows) {
  FQuery.reset();
  FRows.emplace(std::move(Rows));
}

TProcCatalogue& TProcCatalogue::Instance() {
  static TProcCatalogue Catalogue;
  return Catalogue;
}

void TProcCatalogue::Register(const TProcDef& Def) {
  // A second definition under the same name, case ignored, replaces the first.
  FProcs.insert(Def.Name.toLower(), Def);
}

const TProcDef* TProcCatalogue::Find(const QString& Name) const {
  auto It = FProcs.constFind(Name.toLower());
  return It == FProcs.constEnd() ? nullptr : &*It;
}

const TProcDef& TProcCatalogue::Get(const QString& Name) const {
  if (const TProcDef* D = Find(Name)) return *D;
  throw EDatabaseError(QStringLiteral("Процедура «%1» не найдена.").arg(Name));
}

QStringList TProcCatalogue::Names() const {
  QStringList R;
  for (const TProcDef& D : FProcs)
    R.append(D.Name);
  // The hash has no order of its own.
  R.sort();
  return R;
}

void TProcCatalogue::DescribeParams(const QString& Name, TParameters& Parameters) const {
  const TProcDef& Def = Get(Name);
  Parameters.Clear();
  Parameters.Add(TParameter(QStringLiteral("@RETURN_VALUE"), ftInteger, pdReturnValue));
  for (const TParameter& P : Def.Params)
    Parameters.Add(P);
}

void TProcCatalogue::Execute(TConnection& Connection, const QString& Name, TParameters& Parameters,
                             TProcContext& Context) const {
  const TProcDef& Def = Get(Name);
  if (!Connection.Connected())
    throw EDatabaseError(QStringLiteral("Нет соединения с базой данных."));
  // Each pass runs the body from the start, so a body must tolerate being repeated after a
  // conflict.
  for (int Attempt = 1;; ++Attempt) {
    // Outputs start as Null, so a value from an earlier call never shows through.
    for (int I = 0; I < Parameters.Count(); ++I)
      if (Parameters[I].Direction() == pdOutput || Parameters[I].Direction() == pdReturnValue)
        Parameters[I].Clear();
    try {
      if (Def.Writes) {
        TTransaction Transaction(Connection);
        Def.Body(Context);
        Transaction.Commit();
      } else {
        Def.Body(Context);
      }
      break;
    } catch (const EDatabaseConflict&) {
      // A transaction of its own that lost to another user's was rolled
      // back whole: run it again. Inside the caller's transaction it cannot.
      if (Connection.TransactionLevel() > 0 || Attempt == TConnection::MaxAttempts) throw;
    }
  }
  if (TParameter* R = Parameters.FindParam(QStringLiteral("@RETURN_VALUE")))
    if (R->IsNull()) R->SetValue(0);
}
