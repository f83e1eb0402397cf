// Rows read straight from an SQLite statement of our own on the connection's
// handle, column by column, without the driver's copies.
#include "Connection.h"
#include "Exceptions.h"
#include "RowReader.h"
#include "SqliteBackEnd.h"
#include "Variant.h"

#include <sqlite3.h>

namespace {

// Owns the prepared statement but only borrows the connection's handle. The column getters read
// the current row, so they have meaning only after Next has returned true.
class TSqliteRows : public TRowSource {
public:
  TSqliteRows(const TBackEnd& B, sqlite3* Handle, const QString& Sql, const QVariantList& Binds)
      : FHandle(Handle) {
    const QByteArray Text = Sql.toUtf8();
    if (sqlite3_prepare_v2(FHandle, Text.constData(), int(Text.size()), &FStmt, nullptr) !=
        SQLITE_OK)
      Fail();
    for (int I = 0; I < Binds.size(); ++I) {
      // The value is converted first, so the branches below test the type the driver is to get.
      // Binds counts from 0 and SQLite's parameters from 1: Binds[0] goes to parameter 1.
      const QVariant V = B.ToDriver(Binds[I]);
      const int Id = V.metaType().id();
      int Rc = SQLITE_OK;
      // Nulls are taken out before the type tests, because a null QVariant can still carry a type
      // such as Int and would be bound as 0.
      if (VarIsClear(V)) {
        Rc = sqlite3_bind_null(FStmt, I + 1);
      } else if (Id == QMetaType::Int || Id == QMetaType::LongLong || Id == QMetaType::Bool) {
        Rc = sqlite3_bind_int64(FStmt, I + 1, V.toLongLong());
      } else if (Id == QMetaType::Double) {
        Rc = sqlite3_bind_double(FStmt, I + 1, V.toDouble());
      } else if (Id == QMetaType::QByteArray) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local array is gone
        // before the statement is first stepped.
        const QByteArray Bytes = V.toByteArray();
        Rc =
            sqlite3_bind_blob(FStmt, I + 1, Bytes.constData(), int(Bytes.size()), SQLITE_TRANSIENT);
      } else {
        const QByteArray S = V.toString().toUtf8();
        Rc = sqlite3_bind_text(FStmt, I + 1, S.constData(), int(S.size()), SQLITE_TRANSIENT);
      }
      if (Rc != SQLITE_OK) Fail();
    }
  }
  ~TSqliteRows() override { sqlite3_finalize(FStmt); }

  bool Next() override {
    // SQLITE_DONE is the ordinary end of the rows. Any other code but SQLITE_ROW throws, so a read
    // broken off by an error is not taken for a complete one.
    const int Rc = sqlite3_step(FStmt);
    if (Rc == SQLITE_ROW) return true;
    if (Rc != SQLITE_DONE) Fail();
    return false;
  }
  bool IsNull(int Column) const override {
    return sqlite3_column_type(FStmt, Column) == SQLITE_NULL;
  }
  int Int(int Column) const override { return sqlite3_column_int(FStmt, Column); }
  qint64 Int64(int Column) const override { return sqlite3_column_int64(FStmt, Column); }
  double Double(int Column) const override { return sqlite3_column_double(FStmt, Column); }
  QString Text(int Column) const override {
    // The text must be fetched before its length: sqlite3_column_text may convert the value, and
    // sqlite3_column_bytes then counts the UTF-8 form.
    const auto* Data = reinterpret_cast<const char*>(sqlite3_column_text(FStmt, Column));
    return Data ? QString::fromUtf8(Data, sqlite3_column_bytes(FStmt, Column)) : QString();
  }
  QByteArray Blob(int Column) const override {
    // SQLite returns a null pointer for a blob of no bytes as well as for NULL, so both come back
    // as a null array; IsNull tells them apart.
    const auto* Data = static_cast<const char*>(sqlite3_column_blob(FStmt, Column));
    return Data ? QByteArray(Data, sqlite3_column_bytes(FStmt, Column)) : QByteArray();
  }
  int ColumnCount() const override { return sqlite3_column_count(FStmt); }
  QString ColumnName(int Column) const override {
    return QString::fromUtf8(sqlite3_column_name(FStmt, Column));
  }
  QString DeclaredType(int Column) const override {
    // Only a result column taken directly from a table column has a declared type; an expression
    // such as count(*) gives an empty string.
    const char* T = sqlite3_column_decltype(FStmt, Column);
    return T ? QString::fromUtf8(T) : QString();
  }
  TStorage Storage(int Column) const override {
    // This is the type of the current row's value, which may differ from row to row. SQLite leaves
    // it undefined once a getter has converted the value, so ask before reading.
    switch (sqlite3_column_type(FStmt, Column)) {
    case SQLITE_INTEGER:
      return stInteger;
    case SQLITE_FLOAT:
      return stReal;
    case SQLITE_TEXT:
      return stText;
    case SQLITE_BLOB:
      return stBlob;
    default:
      return stNull;
    }
  }

private:
  [[noreturn]] void Fail() { throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(FHandle))); }

  sqlite3* FHandle;
  sqlite3_stmt* FStmt = nullptr;
};

} // namespace

// SQLite steps its statement as the rows are read, whatever the mode.
std::unique_ptr<TRowSource> TSqliteBackEnd::OpenReader(TConnection& Db, const QString& Sql,
                                                       const QVariantList& Binds, TReadMode) const {
  // Without a native SQLite handle the rows come through QueryRows instead.
  if (sqlite3* H = Handle(Db)) return std::make_unique<TSqliteRows>(*this, H, Sql, Binds);
  return QueryRows(Db, Sql, Binds);
}
