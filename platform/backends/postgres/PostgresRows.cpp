// Rows of a query sent on the PostgreSQL connection's own handle with its
// values as text, read from libpq's result without the driver's copies.
#include "Connection.h"
#include "Exceptions.h"
#include "PostgresBackEnd.h"
#include "PostgresTypes.h"
#include "RowReader.h"
#include "SqlText.h"
#include "Variant.h"

#include <libpq-fe.h>

namespace {

// A broken link to the server is told apart, so that the next action
// connects again; the server's words go to the log.
[[noreturn]] void Fail(PGconn* H, const QString& Message) {
  if (H && PQstatus(H) == CONNECTION_BAD) throw EDatabaseLost(EDatabaseLost::Text(), Message);
  throw EDatabaseError(Message);
}

// A failure seen before libpq has marked the link broken (a pipeline reports
// it as a result) is told apart once the reader has ended.
template <class F> auto Told(const TBackEnd& B, TConnection& Db, F&& Read) {
  try {
    return Read();
  } catch (const EDatabaseLost&) {
    throw;
  } catch (const EDatabaseError& E) {
    if (B.ConnectionLost(Db, true)) throw EDatabaseLost(EDatabaseLost::Text(), E.Message());
    throw;
  }
}

// The values of the binds as libpq takes them: texts, or null pointers for Null.
class TBindTexts {
public:
  TBindTexts(const TBackEnd& B, const QVariantList& Binds) {
    FValues.reserve(Binds.size());
    std::vector<bool> Nulls;
    for (const QVariant& Bind : Binds) {
      const QVariant V = B.ToDriver(Bind);
      Nulls.push_back(VarIsClear(V));
      if (Nulls.back())
        FValues.append(QByteArray());
      else if (V.metaType().id() == QMetaType::Bool)
        FValues.append(V.toBool() ? "true" : "false");
      else if (V.metaType().id() == QMetaType::QByteArray)
        FValues.append("\\x" + V.toByteArray().toHex());
      else
        FValues.append(V.toString().toUtf8());
    }
    // The texts are complete before any pointer into them is taken.
    for (int I = 0; I < FValues.size(); ++I)
      FPointers.push_back(Nulls[size_t(I)] ? nullptr : FValues[I].constData());
  }
  int Count() const { return int(FPointers.size()); }
  const char* const* Values() const { return FPointers.data(); }

private:
  QList<QByteArray> FValues;
  std::vector<const char*> FPointers;
};

QString ResultError(PGconn* Handle, const PGresult* Result) {
  const QString Message =
      Result ? QString::fromUtf8(PQresultErrorMessage(Result)).trimmed() : QString();
  return Message.isEmpty() ? QString::fromUtf8(PQerrorMessage(Handle)).trimmed() : Message;
}

// Reads what is still on its way in a pipeline up to its end (the sync),
// then leaves pipeline mode.
void EndPipeline(PGconn* Handle) {
  // Each statement's results end with a null; two nulls in a row mean
  // nothing is on its way any more (a broken connection, a failed sync).
  for (int Nulls = 0; Nulls < 2;) {
    PGresult* R = PQgetResult(Handle);
    if (!R) {
      if (PQstatus(Handle) != CONNECTION_OK) break;
      ++Nulls;
      continue;
    }
    Nulls = 0;
    const bool Synced = PQresultStatus(R) == PGRES_PIPELINE_SYNC;
    PQclear(R);
    if (Synced) break;
  }
  PQexitPipelineMode(Handle);
}

class TPostgresRows : public TRowSource {
public:
  TPostgresRows() = default;
  /// Reads the result of a query already sent; a failed one is refused.
  TPostgresRows(PGconn* Handle, PGresult* Result) { Take(Handle, Result); }
  TPostgresRows(const TBackEnd& B, PGconn* Handle, const QString& Sql, const QVariantList& Binds) {
    const TBindTexts Values(B, Binds);
    Take(Handle, PQexecParams(Handle, NumberPlaceholders(Sql).toUtf8().constData(), Values.Count(),
                              nullptr, Values.Values(), nullptr, nullptr, 0));
  }
  ~TPostgresRows() override { PQclear(FResult); }

  bool Next() override { return ++FRow < FRows; }
  bool IsNull(int Column) const override { return PQgetisnull(FResult, FRow, Column) != 0; }
  int Int(int Column) const override { return int(Int64(Column)); }
  qint64 Int64(int Column) const override {
    return std::strtoll(PQgetvalue(FResult, FRow, Column), nullptr, 10);
  }
  double Double(int Column) const override {
    return std::strtod(PQgetvalue(FResult, FRow, Column), nullptr);
  }
  QString Text(int Column) const override {
    return QString::fromUtf8(PQgetvalue(FResult, FRow, Column), PQgetlength(FResult, FRow, Column));
  }
  QByteArray Blob(int Column) const override {
    size_t Size = 0;
    unsigned char* Raw = PQunescapeBytea(
        reinterpret_cast<const unsigned char*>(PQgetvalue(FResult, FRow, Column)), &Size);
    const QByteArray R(reinterpret_cast<const char*>(Raw), qsizetype(Size));
    PQfreemem(Raw);
    return R;
  }
  int ColumnCount() const override { return PQnfields(FResult); }
  QString ColumnName(int Column) const override {
    return QString::fromUtf8(PQfname(FResult, Column));
  }
  QString DeclaredType(int Column) const override {
    return PostgresDeclared(int(PQftype(FResult, Column)), PQfmod(FResult, Column));
  }
  TStorage Storage(int Column) const override {
    return PQgetisnull(FResult, FRow, Column) ? stNull : FStorage[size_t(Column)];
  }

protected:
  /// Reads from the result from now on; a failed one is freed and refused.
  void Take(PGconn* Handle, PGresult* Result) {
    const ExecStatusType Status = PQresultStatus(Result);
    if (Status != PGRES_TUPLES_OK && Status != PGRES_COMMAND_OK) {
      const QString Message = ResultError(Handle, Result);
      PQclear(Result);
      Fail(Handle, Message);
    }
    PQclear(FResult);
    FResult = Result;
    FRows = PQntuples(Result);
    FRow = -1;
    // How each column's values are held, looked up once rather than per value.
    if (FStorage.empty())
      for (int C = 0; C < PQnfields(Result); ++C) {
        const TPostgresType* T = PostgresType(int(PQftype(Result, C)));
        FStorage.push_back(T ? T->Storage : stText);
      }
  }
  int RowsHeld() const { return FRows; }

private:
  PGresult* FResult = nullptr;
  std::vector<TStorage> FStorage;
  int FRows = 0;
  int FRow = -1;
};

// Rows streamed through a cursor: the query's rows come in chunks, and the
// next chunks are asked for (libpq's pipeline) before the current one is read,
// so the server produces them while the caller works through this one. The
// cursor lives in the caller's transaction, or in one of its own that ends
// with the reader.
class TPostgresStream : public TPostgresRows {
public:
  TPostgresStream(const TBackEnd& B, PGconn* Handle, const QString& Sql, const QVariantList& Binds)
      : FHandle(Handle) {
    FOwnTransaction = PQtransactionStatus(Handle) == PQTRANS_IDLE;
    if (!PQenterPipelineMode(Handle)) Fail(Handle, ResultError(Handle, nullptr));
    try {
      if (FOwnTransaction) Send("BEGIN");
      const TBindTexts Values(B, Binds);
      const QByteArray Declare =
          "DECLARE vx_stream NO SCROLL CURSOR FOR " + NumberPlaceholders(Sql).toUtf8();
      if (!PQsendQueryParams(Handle, Declare.constData(), Values.Count(), nullptr, Values.Values(),
                             nullptr, nullptr, 0))
        Fail(Handle, ResultError(Handle, nullptr));
      for (int I = 0; I < Ahead; ++I)
        SendFetch();
      if (FOwnTransaction) Expect();
      Expect();
      TakeChunk();
    } catch (...) {
      Finish(false);
      throw;
    }
  }
  ~TPostgresStream() override { Finish(!FFailed); }

  bool Next() override {
    while (!TPostgresRows::Next()) {
      if (FLast) return false;
      TakeChunk();
    }
    return true;
  }

private:
  static constexpr int Chunk = 8192;
  static constexpr int Ahead = 2;

  void Send(const char* Sql) {
    if (!PQsendQueryParams(FHandle, Sql, 0, nullptr, nullptr, nullptr, nullptr, 0))
      Fail(FHandle, ResultError(FHandle, nullptr));
  }

  void SendFetch() {
    static const QByteArray Fetch = "FETCH " + QByteArray::number(Chunk) + " FROM vx_stream";
    Send(Fetch.constData());
    // The server holds its answers back until asked to flush them.
    PQsendFlushRequest(FHandle);
    PQflush(FHandle);
    ++FPending;
  }

  // The next result in the pipeline, and the end of its statement.
  PGresult* NextResult() {
    PGresult* R = PQgetResult(FHandle);
    if (R) PQclear(PQgetResult(FHandle));
    return R;
  }

  void Expect() {
    PGresult* R = NextResult();
    const ExecStatusType Status = PQresultStatus(R);
    if (Status != PGRES_COMMAND_OK) {
      FFailed = true;
      const QString Message = ResultError(FHandle, R);
      PQclear(R);
      Fail(FHandle, Message);
    }
    PQclear(R);
  }

  void TakeChunk() {
    --FPending;
    try {
      Take(FHandle, NextResult());
    } catch (...) {
      FFailed = true;
      throw;
    }
    if (RowsHeld() < Chunk)
      FLast = true;
    else
      SendFetch();
  }

  // Ends the pipeline: what is still on its way is read and dropped, the
  // cursor is closed, and a transaction of the reader's own ends.
  void Finish(bool Ok) {
    if (PQpipelineStatus(FHandle) == PQ_PIPELINE_OFF) return;
    PQpipelineSync(FHandle);
    EndPipeline(FHandle);
    const char* End = FOwnTransaction ? (Ok ? "COMMIT" : "ROLLBACK")
                      : PQtransactionStatus(FHandle) == PQTRANS_INTRANS ? "CLOSE vx_stream"
                                                                        : nullptr;
    if (End) PQclear(PQexec(FHandle, End));
  }

  PGconn* FHandle;
  bool FOwnTransaction = false;
  bool FLast = false;
  bool FFailed = false;
  int FPending = 0;
};

} // namespace

// The queries go out in one pipeline and one packet; the server runs them
// in turn and its answers are read in order. After a failed one the server
// skips the rest, and the first failure is the one reported.
std::vector<std::unique_ptr<TRowSource>>
TPostgresBackEnd::OpenReaders(TConnection& Db, const std::vector<TBoundSql>& Queries) const {
  Db.Ready();
  return Told(*this, Db, [&]() -> std::vector<std::unique_ptr<TRowSource>> {
    PGconn* H = Handle(Db);
    if (!H || Queries.size() < 2 || PQpipelineStatus(H) != PQ_PIPELINE_OFF)
      return TBackEnd::OpenReaders(Db, Queries);
    if (!PQenterPipelineMode(H)) Fail(H, ResultError(H, nullptr));
    // The driver leaves libpq's single-row mode on after a forward-only query,
    // and in a pipeline it holds for the first statement sent: an empty one
    // takes it, so that each query's rows come whole.
    bool Sent = PQsendQueryParams(H, "", 0, nullptr, nullptr, nullptr, nullptr, 0);
    for (const TBoundSql& Q : Queries) {
      if (!Sent) break;
      const TBindTexts Values(*this, Q.Binds);
      Sent = PQsendQueryParams(H, NumberPlaceholders(Q.Sql).toUtf8().constData(), Values.Count(),
                               nullptr, Values.Values(), nullptr, nullptr, 0);
    }
    std::vector<std::unique_ptr<TRowSource>> R;
    QString Failure;
    if (Sent && PQpipelineSync(H)) {
      while (PGresult* Empty = PQgetResult(H))
        PQclear(Empty);
      while (R.size() < Queries.size()) {
        PGresult* Result = PQgetResult(H);
        if (!Result) break;
        PQclear(PQgetResult(H)); // the null that ends this query's results
        try {
          R.push_back(std::make_unique<TPostgresRows>(H, Result));
        } catch (const EDatabaseError& E) {
          Failure = E.Message();
          break;
        }
      }
    }
    if (R.size() < Queries.size() && Failure.isEmpty()) Failure = ResultError(H, nullptr);
    EndPipeline(H);
    if (R.size() < Queries.size())
      throw EDatabaseError(Failure.isEmpty()
                               ? QStringLiteral("Сервер базы данных не ответил на запросы.")
                               : Failure);
    return R;
  });
}

std::unique_ptr<TRowSource> TPostgresBackEnd::OpenReader(TConnection& Db, const QString& Sql,
                                                         const QVariantList& Binds,
                                                         TReadMode Mode) const {
  Db.Ready();
  if (PGconn* H = Handle(Db))
    return Told(*this, Db, [&]() -> std::unique_ptr<TRowSource> {
      if (Mode == rmStream) return std::make_unique<TPostgresStream>(*this, H, Sql, Binds);
      return std::make_unique<TPostgresRows>(*this, H, Sql, Binds);
    });
  return QueryRows(Db, Sql, Binds);
}
