#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

class TConnection;

/// Reads the rows of a query one by one with as little between the engine
/// and the caller as it allows: on SQLite straight from the statement, on
/// PostgreSQL through the driver. For procedures that walk many rows.
class TRowReader {
public:
  /// Runs the query ("?" placeholders); throws EDatabaseError on failure.
  TRowReader(TConnection& Db, const QString& Sql, const QVariantList& Binds = {});
  ~TRowReader();
  TRowReader(const TRowReader&) = delete;
  TRowReader& operator=(const TRowReader&) = delete;

  /// Moves to the next row; false after the last.
  bool Next();
  bool IsNull(int Column) const;
  /// The column as an integer (0 for Null).
  int Int(int Column) const;
  /// The column as text (empty for Null).
  QString Text(int Column) const;

private:
  class TImpl;
  class TSqliteImpl;
  class TQueryImpl;
  std::unique_ptr<TImpl> FImpl;
};
