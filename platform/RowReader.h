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
  qint64 Int64(int Column) const;
  double Double(int Column) const;
  /// The column as text (empty for Null).
  QString Text(int Column) const;
  QByteArray Blob(int Column) const;

  int ColumnCount() const;
  QString ColumnName(int Column) const;
  /// The column's type as declared in its table ("VARCHAR(30)"); empty for an expression.
  QString DeclaredType(int Column) const;
  /// How the engine holds the value in the current row.
  enum TStorage { stNull, stInteger, stReal, stText, stBlob };
  TStorage Storage(int Column) const;
  /// Whether the rows come straight from an SQLite statement.
  bool Direct() const;

private:
  class TImpl;
  class TSqliteImpl;
  class TPostgresImpl;
  class TQueryImpl;
  std::unique_ptr<TImpl> FImpl;
};
