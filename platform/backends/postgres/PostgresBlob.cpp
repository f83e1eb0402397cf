// Large values on PostgreSQL read and written in pieces: read as binary
// slices of the value (substr) within one snapshot, written through a large
// object of the transaction's own that the row then takes whole on the
// server. Neither way holds the value whole in the client, nor its text
// form, which is twice its size.
#include "Connection.h"
#include "Exceptions.h"
#include "PostgresBackEnd.h"

#include <libpq-fe.h>
#include <libpq/libpq-fs.h>

namespace {

PGconn* Open(const TConnection& Db) {
  PGconn* H = TPostgresBackEnd::Handle(Db);
  if (!H) throw EDatabaseError(QStringLiteral("Нет соединения с базой данных."));
  return H;
}

QString Error(PGconn* H, const PGresult* R = nullptr) {
  const QString Message = R ? QString::fromUtf8(PQresultErrorMessage(R)).trimmed() : QString();
  return Message.isEmpty() ? QString::fromUtf8(PQerrorMessage(H)).trimmed() : Message;
}

// A result of its statement, freed with the holder; a failed one throws.
class TResult {
public:
  TResult(PGconn* H, PGresult* R) : FResult(R) {
    const ExecStatusType S = PQresultStatus(R);
    if (S != PGRES_TUPLES_OK && S != PGRES_COMMAND_OK) {
      const QString Message = Error(H, R);
      PQclear(R);
      FResult = nullptr;
      throw EDatabaseError(Message);
    }
  }
  ~TResult() { PQclear(FResult); }
  TResult(const TResult&) = delete;
  TResult& operator=(const TResult&) = delete;
  PGresult* operator->() const { return FResult; }
  PGresult* get() const { return FResult; }

private:
  PGresult* FResult;
};

TResult Exec(PGconn* H, const QByteArray& Sql, const QList<QByteArray>& Values = {},
             int ResultFormat = 0) {
  std::vector<const char*> Pointers;
  for (const QByteArray& V : Values)
    Pointers.push_back(V.constData());
  return TResult(H, PQexecParams(H, Sql.constData(), int(Pointers.size()), nullptr,
                                 Pointers.data(), nullptr, nullptr, ResultFormat));
}

// A transaction of the piece work's own when the caller has none; ended
// with it (committed only when asked).
class TOwnTransaction {
public:
  TOwnTransaction(PGconn* H, const char* Begin) : FHandle(H) {
    FOwn = PQtransactionStatus(H) == PQTRANS_IDLE;
    if (FOwn) Exec(H, Begin);
  }
  ~TOwnTransaction() {
    if (FOwn) PQclear(PQexec(FHandle, "ROLLBACK"));
  }
  void Commit() {
    if (!FOwn) return;
    FOwn = false;
    Exec(FHandle, "COMMIT");
  }

private:
  PGconn* FHandle;
  bool FOwn;
};

} // namespace

bool TPostgresBackEnd::ReadBlob(TConnection& Db, const QString& Table, const QString& Column,
                                const QString& Key, qint64 KeyValue, const TBlobSink& Sink) const {
  PGconn* H = Open(Db);
  // Every slice from one snapshot: a value replaced meanwhile is read
  // whole as it was, never half old and half new.
  TOwnTransaction T(H, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  const QByteArray Where = QStringLiteral(" FROM %1 WHERE %2 = $1")
                               .arg(QuoteName(Table), QuoteName(Key))
                               .toUtf8();
  const QByteArray Id = QByteArray::number(KeyValue);
  const TResult Length =
      Exec(H, "SELECT length(" + QuoteName(Column).toUtf8() + ")" + Where, {Id});
  if (PQntuples(Length.get()) == 0) return false;
  if (PQgetisnull(Length.get(), 0, 0)) return true;
  const qint64 Size = QByteArray(PQgetvalue(Length.get(), 0, 0)).toLongLong();
  const QByteArray Slice = "SELECT substr(" + QuoteName(Column).toUtf8() + ", $2, $3)" + Where;
  for (qint64 At = 0; At < Size; At += BlobPiece) {
    // Binary results: the bytes as they are, not their text form.
    const TResult Piece = Exec(H, Slice, {Id, QByteArray::number(At + 1), QByteArray::number(BlobPiece)}, 1);
    if (PQntuples(Piece.get()) != 1 || PQgetisnull(Piece.get(), 0, 0))
      throw EDatabaseError(QStringLiteral("Значение прочитано не полностью."));
    Sink(PQgetvalue(Piece.get(), 0, 0), PQgetlength(Piece.get(), 0, 0));
  }
  T.Commit();
  return true;
}

void TPostgresBackEnd::WriteBlob(TConnection& Db, const QString& Table, const QString& Column,
                                 const QString& Key, qint64 KeyValue, qint64 Size,
                                 const TBlobSource& Source) const {
  PGconn* H = Open(Db);
  // A large object lives in a transaction; this one is dropped before it ends.
  TOwnTransaction T(H, "BEGIN");
  const Oid Object = lo_creat(H, INV_READ | INV_WRITE);
  if (Object == InvalidOid) throw EDatabaseError(Error(H));
  const QByteArray Name = QByteArray::number(Object);
  const int Fd = lo_open(H, Object, INV_WRITE);
  if (Fd < 0) throw EDatabaseError(Error(H));
  QByteArray Piece(BlobPiece, Qt::Uninitialized);
  qint64 At = 0;
  while (At < Size) {
    const qsizetype N = Source(Piece.data(), std::min<qint64>(BlobPiece, Size - At));
    if (N <= 0) break;
    if (lo_write(H, Fd, Piece.constData(), size_t(N)) != int(N)) throw EDatabaseError(Error(H));
    At += N;
  }
  if (lo_close(H, Fd) != 0) throw EDatabaseError(Error(H));
  if (At != Size)
    throw EDatabaseError(QStringLiteral("Значение прочитано не полностью: %1 байт из %2.")
                             .arg(At)
                             .arg(Size));
  const TResult Updated =
      Exec(H,
           QStringLiteral("UPDATE %1 SET %2 = lo_get($1::oid) WHERE %3 = $2")
               .arg(QuoteName(Table), QuoteName(Column), QuoteName(Key))
               .toUtf8(),
           {Name, QByteArray::number(KeyValue)});
  if (QByteArray(PQcmdTuples(Updated.get())) != "1")
    throw EDatabaseError(QStringLiteral("Запись не найдена: возможно, её уже удалили."));
  Exec(H, "SELECT lo_unlink($1::oid)", {Name});
  T.Commit();
}
