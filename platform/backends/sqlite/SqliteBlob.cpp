// Large values of the embedded engine read and written in pieces through
// SQLite's incremental blob I/O, so that a program file of any size is never
// held whole in the process.
#include "Connection.h"
#include "Exceptions.h"
#include "SqliteBackEnd.h"

#include <QSqlQuery>
#include <memory>
#include <sqlite3.h>

namespace {

struct TBlobClose {
  void operator()(sqlite3_blob* B) const { sqlite3_blob_close(B); }
};
using TBlob = std::unique_ptr<sqlite3_blob, TBlobClose>;

sqlite3* Open(const TConnection& Db) {
  sqlite3* H = TSqliteBackEnd::Handle(Db);
  if (!H) throw EDatabaseError(QStringLiteral("Нет соединения с базой данных."));
  return H;
}

[[noreturn]] void Fail(sqlite3* H) {
  throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(H)));
}

TBlob OpenBlob(sqlite3* H, const QString& Table, const QString& Column, qint64 Row, bool Write) {
  sqlite3_blob* B = nullptr;
  if (sqlite3_blob_open(H, "main", Table.toUtf8().constData(), Column.toUtf8().constData(), Row,
                        Write ? 1 : 0, &B) != SQLITE_OK) {
    sqlite3_blob_close(B);
    Fail(H);
  }
  return TBlob(B);
}

} // namespace

bool TSqliteBackEnd::ReadBlob(TConnection& Db, const QString& Table, const QString& Column,
                              const QString& Key, qint64 KeyValue, const TBlobSink& Sink) const {
  sqlite3* H = Open(Db);
  // The key is the table's row number (an INTEGER PRIMARY KEY), which the
  // blob interface addresses rows by.
  QSqlQuery Q = Db.Execute(QStringLiteral("SELECT length(%1) FROM %2 WHERE %3 = ?")
                               .arg(QuoteName(Column), QuoteName(Table), QuoteName(Key)),
                           {KeyValue});
  if (!Q.next()) return false;
  if (Q.value(0).isNull() || Q.value(0).toLongLong() == 0) return true;
  Q.finish();
  TBlob B = OpenBlob(H, Table, Column, KeyValue, false);
  const int Size = sqlite3_blob_bytes(B.get());
  QByteArray Piece(BlobPiece, Qt::Uninitialized);
  for (int At = 0; At < Size;) {
    const int N = std::min<int>(int(BlobPiece), Size - At);
    // A row changed while it is read makes the handle fail here: the
    // pieces never mix two versions of the value.
    if (sqlite3_blob_read(B.get(), Piece.data(), N, At) != SQLITE_OK) Fail(H);
    Sink(Piece.constData(), N);
    At += N;
  }
  return true;
}

void TSqliteBackEnd::WriteBlob(TConnection& Db, const QString& Table, const QString& Column,
                               const QString& Key, qint64 KeyValue, qint64 Size,
                               const TBlobSource& Source) const {
  sqlite3* H = Open(Db);
  if (Size < 0 || Size > std::numeric_limits<int>::max())
    throw EDatabaseError(QStringLiteral("Значение слишком велико для встроенной базы данных."));
  // Room of the final size first, then the pieces written into it.
  QSqlQuery Q = Db.Execute(QStringLiteral("UPDATE %1 SET %2 = zeroblob(?) WHERE %3 = ?")
                               .arg(QuoteName(Table), QuoteName(Column), QuoteName(Key)),
                           {Size, KeyValue});
  if (Q.numRowsAffected() != 1)
    throw EDatabaseError(QStringLiteral("Запись не найдена: возможно, её уже удалили."));
  Q.finish();
  if (Size == 0) return;
  TBlob B = OpenBlob(H, Table, Column, KeyValue, true);
  QByteArray Piece(BlobPiece, Qt::Uninitialized);
  qint64 At = 0;
  while (At < Size) {
    const qsizetype N = Source(Piece.data(), std::min<qint64>(BlobPiece, Size - At));
    if (N <= 0) break;
    if (sqlite3_blob_write(B.get(), Piece.constData(), int(N), int(At)) != SQLITE_OK) Fail(H);
    At += N;
  }
  if (At != Size)
    throw EDatabaseError(QStringLiteral("Значение прочитано не полностью: %1 байт из %2.")
                             .arg(At)
                             .arg(Size));
}
