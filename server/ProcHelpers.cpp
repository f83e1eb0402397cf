/*
 * Builds the SQL text and bind lists the procedures share. DefineQuery takes the SELECT list and
 * the declared result columns from one column list, so their names and order agree. Placeholders
 * are positional: values must be appended in the order their "?" appear.
 */
#include "ProcHelpers.h"

#include "FieldType.h"
#include "SqlText.h"

#include <algorithm>

QString SearchText(TProcContext& X, const char* Hint) {
  const QString Text = X.ParamText(QStringLiteral("@NM")).trimmed();
  // A text no stored value can hold (code 0) finds nothing rather than failing.
  if (Text.isEmpty() || Text == QString::fromUtf8(Hint) || Text.contains(QChar(0)))
    return QString();
  return Text;
}

// Only the pattern is upper-cased here; the compared SQL expression must be upper-cased too, as
// ChangeJournal does.
QString ContainsPattern(const QString& Text) {
  return LikeAnywhere(Text.toUpper());
}

// Call it last, after ORDER BY and the other binds, since both additions go at the end.
void AddPage(TProcContext& X, QString& Sql, QVariantList& Binds) {
  if (X.ParamIsNull(QStringLiteral("@Count"))) return;
  Sql += QStringLiteral(" LIMIT ? OFFSET ?");
  // A negative @Count such as -5 becomes LIMIT 0, an empty page.
  Binds << std::max(0, X.ParamInt(QStringLiteral("@Count")))
        << std::max(0, X.ParamInt(QStringLiteral("@From")));
}

QList<TColumnDef> ColumnsOf(const QList<TQueryColumn>& Columns) {
  QList<TColumnDef> R;
  for (const TQueryColumn& C : Columns)
    R.append(Col(C.Name, C.Type, C.Size));
  return R;
}

QString SelectOf(const QList<TQueryColumn>& Columns) {
  QStringList Items;
  for (const TQueryColumn& C : Columns) {
    const QString Name = QLatin1Char('"') + QString::fromUtf8(C.Name) + QLatin1Char('"');
    Items.append(C.Expr ? QString::fromUtf8(C.Expr) + QStringLiteral(" AS ") + Name : Name);
  }
  return QStringLiteral("SELECT ") + Items.join(QStringLiteral(", "));
}

namespace {

// The input parameters in their declared order, typed as declared.
QVariantList ParamsInOrder(TProcContext& X, const QList<TParameter>& Params) {
  QVariantList R;
  for (const TParameter& P : Params) {
    // Input-output parameters still take a "?".
    if (P.Direction() == pdOutput) continue;
    R.append(CoerceValue(P.DataType(), X.Param(P.Name()), P.Name()));
  }
  return R;
}

} // namespace

// A parameter needed by two "?" requires Binds, as @CS in LookupDeviceAtDepartment.
void DefineQuery(const char* Name, QList<TParameter> Params, QList<TQueryColumn> Columns,
                 const char* From, TBinds Binds) {
  const QString Sql = SelectOf(Columns) + QLatin1Char(' ') + QString::fromUtf8(From);
  Define(Name, Params, ColumnsOf(Columns), false,
         [Sql, Params, Binds = std::move(Binds)](TProcContext& X) {
           X.SetResult(X.Exec(Sql, Binds ? Binds(X) : ParamsInOrder(X, Params)));
         });
}
