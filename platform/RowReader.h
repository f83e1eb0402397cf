#pragma once

#include "BackEnd.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

class TConnection;

/// Reads the rows of a query one by one with as little between the engine
/// and the caller as the connection's back end allows. For data sets and
/// procedures that walk many rows.
class TRowReader {
public:
  /// Runs the query ("?" placeholders); throws EDatabaseError on failure.
  /// See TBackEnd::OpenReader for the mode.
  TRowReader(TConnection& Db, const QString& Sql, const QVariantList& Binds = {},
             TReadMode Mode = rmWhole);

  /// The rows of several queries, each read whole, sent together: one
  /// round trip to a server for all of them (see TBackEnd::OpenReaders).
  static std::vector<TRowReader> Together(TConnection& Db, const std::vector<TBoundSql>& Queries);

  /// Moves to the next row; false after the last.
  bool Next() { return FRows->Next(); }
  bool IsNull(int Column) const { return FRows->IsNull(Column); }
  /// The column as an integer (0 for Null).
  int Int(int Column) const { return FRows->Int(Column); }
  qint64 Int64(int Column) const { return FRows->Int64(Column); }
  double Double(int Column) const { return FRows->Double(Column); }
  /// The column as text (empty for Null).
  QString Text(int Column) const { return FRows->Text(Column); }
  QByteArray Blob(int Column) const { return FRows->Blob(Column); }

  int ColumnCount() const { return FRows->ColumnCount(); }
  QString ColumnName(int Column) const { return FRows->ColumnName(Column); }
  /// The column's type as declared in its table ("VARCHAR(30)"); empty for an expression.
  QString DeclaredType(int Column) const { return FRows->DeclaredType(Column); }
  /// How the engine holds the value in the current row.
  TStorage Storage(int Column) const { return FRows->Storage(Column); }
  /// The rows as the engine hands them over.
  TRowSource& Rows() { return *FRows; }

private:
  explicit TRowReader(std::unique_ptr<TRowSource> Rows) : FRows(std::move(Rows)) {}

  std::unique_ptr<TRowSource> FRows;
};

/// The rows of a query through the driver's forward-only query: what a back
/// end falls back on when it cannot reach the engine's own handle.
std::unique_ptr<TRowSource> QueryRows(TConnection& Db, const QString& Sql,
                                      const QVariantList& Binds);
/// The rows of a query already executed, read through the driver.
std::unique_ptr<TRowSource> QueryRows(TConnection& Db, class QSqlQuery& Query);
