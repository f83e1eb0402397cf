#pragma once

#include "FieldType.h"
#include "Parameter.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <vector>

class TConnection;

/// A result column as a procedure declares it.
struct TColumnDef {
  QString Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
};

/// Rows a procedure builds in memory instead of handing over a query: one
/// flat run of values, row after row, which a data set takes over without
/// copying when its fields are the columns.
struct TResultSet {
  QList<TColumnDef> Columns;
  std::vector<QVariant> Values;

  void AddRow(std::initializer_list<QVariant> Row) { Values.insert(Values.end(), Row); }
  /// Adds a row of values as the driver or the code has them, each brought
  /// to its column's type (a date read as text, money read as a number).
  void AddRowAs(std::initializer_list<QVariant> Row);
  int RowCount() const {
    return Columns.isEmpty() ? 0 : int(Values.size() / size_t(Columns.size()));
  }
};

/// What a running procedure sees: its connection, its parameters and the
/// place for its rows.
class TProcContext {
public:
  TProcContext(TConnection& Connection, TParameters& Parameters)
      : FConnection(Connection), FParameters(Parameters) {}

  TConnection& Connection() { return FConnection; }
  /// An input value by name ("@DV" or "DV"); Null when unset.
  QVariant Param(const QString& Name) const;
  /// Input value as an integer; Default when Null.
  int ParamInt(const QString& Name, int Default = 0) const;
  /// Input value as text, trimmed of nothing; empty when Null.
  QString ParamText(const QString& Name) const;
  bool ParamIsNull(const QString& Name) const;
  /// Writes an output or input-output parameter.
  void SetParam(const QString& Name, const QVariant& Value);

  /// Runs a statement on the procedure's connection; throws on failure.
  QSqlQuery Exec(const QString& Sql, const QVariantList& Binds = {});

  /// The rows of the procedure: a query to be read, or rows built here.
  void SetResult(QSqlQuery&& Query);
  void SetResult(TResultSet&& Rows);

  std::optional<QSqlQuery>& ResultQuery() { return FQuery; }
  std::optional<TResultSet>& ResultRows() { return FRows; }

private:
  const TParameter* Find(const QString& Name) const;

  TConnection& FConnection;
  TParameters& FParameters;
  std::optional<QSqlQuery> FQuery;
  std::optional<TResultSet> FRows;
};

/// A named procedure: its parameters (after "@RETURN_VALUE"), the types of
/// its result columns, whether it writes, and its body.
struct TProcDef {
  QString Name;
  QList<TParameter> Params;
  QList<TColumnDef> Columns;
  bool Writes = false;
  std::function<void(TProcContext&)> Body;
};

/// The procedures the database side offers, by name. The data sets look
/// procedures up here, so one call runs the same on both engines.
class TProcCatalogue {
public:
  static TProcCatalogue& Instance();

  void Register(const TProcDef& Def);
  const TProcDef* Find(const QString& Name) const;
  /// Throws EDatabaseError when the procedure is unknown.
  const TProcDef& Get(const QString& Name) const;
  QStringList Names() const;

  /// Fills a command's parameter list: "@RETURN_VALUE" first, then the
  /// procedure's own.
  void DescribeParams(const QString& Name, TParameters& Parameters) const;
  /// Runs the procedure with the values of `Parameters`; a procedure that
  /// writes runs in one transaction. Output values are written back.
  void Execute(TConnection& Connection, const QString& Name, TParameters& Parameters,
               TProcContext& Context) const;

private:
  QHash<QString, TProcDef> FProcs;
};
