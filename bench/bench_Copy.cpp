// A register of a million components copied from the embedded file into an
// empty PostgreSQL register, as vxdb --copy-from does it (the comparison of
// sums afterwards measured as a counter), against PostgreSQL's own COPY of
// the same rows from files into the same empty register.
#include "BenchDatabase.h"
#include "RegisterCopy.h"
#include "Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

namespace {

DemoData::TScale Million(int Components) {
  // 100,000 devices of ten components each for a million.
  return {Components / 1000, 10, 10, 10};
}

const TScratchTemplate& EmptyRegister() {
  static const TScratchTemplate T{
      QStringLiteral("bench-empty-register"), [](TConnection& C) { Schema::Migrate(C); }, {}};
  return T;
}

PGconn* Handle(TConnection& C) {
  return *static_cast<PGconn* const*>(C.Database().driver()->handle().constData());
}

void Check(bool Ok, PGconn* H, benchmark::State& State) {
  if (!Ok) State.SkipWithError(PQerrorMessage(H));
}

// The tables in the order the copy takes them, each as COPY's text in a file,
// written once from a copy made the program's way.
struct TDump {
  QTemporaryDir Dir;
  QStringList Tables;
};

const TDump& Dump(TConnection& From, benchmark::State& State) {
  static TDump D;
  if (!D.Tables.isEmpty()) return D;
  TScratchDatabase To(engPostgreSQL, &EmptyRegister());
  RegisterCopy::Copy(From, *To.Connection());
  PGconn* H = Handle(*To.Connection());
  TConnection& C = *To.Connection();
  // The copy's own order, parents first, without the migrations' version.
  for (const QString& T : RegisterCopy::InOrder(C))
    if (T != u"SchemaVersion") D.Tables.append(T);
  for (const QString& T : D.Tables) {
    QFile F(D.Dir.filePath(T));
    F.open(QIODevice::WriteOnly);
    PGresult* R =
        PQexec(H, QStringLiteral("COPY %1 TO STDOUT").arg(C.BackEnd().QuoteName(T)).toUtf8());
    Check(PQresultStatus(R) == PGRES_COPY_OUT, H, State);
    PQclear(R);
    char* Buffer = nullptr;
    int Size;
    while ((Size = PQgetCopyData(H, &Buffer, 0)) > 0) {
      F.write(Buffer, Size);
      PQfreemem(Buffer);
    }
    while (PGresult* E = PQgetResult(H))
      PQclear(E);
  }
  return D;
}

void CopyRegister(benchmark::State& State) {
  TConnection* From = ScaleRegister(engSQLite, Million(int(State.range(0))));
  double Compared = 0;
  for (auto _ : State) {
    State.PauseTiming();
    {
      TScratchDatabase To(engPostgreSQL, &EmptyRegister());
      State.ResumeTiming();
      RegisterCopy::Copy(*From, *To.Connection());
      State.PauseTiming();
      QElapsedTimer T;
      T.start();
      if (!RegisterCopy::Compare(*From, *To.Connection()).Differing().isEmpty())
        State.SkipWithError("the copy differs");
      Compared = double(T.elapsed()) / 1000;
    }
    State.ResumeTiming();
  }
  State.counters["CompareSeconds"] = Compared;
}

// The same rows with COPY from the files, in one transaction, the triggers
// off, then the same statistics as the copy brings up to date.
void CopyRegisterBaseline(benchmark::State& State) {
  TConnection* From = ScaleRegister(engSQLite, Million(int(State.range(0))));
  const TDump& D = Dump(*From, State);
  for (auto _ : State) {
    State.PauseTiming();
    {
      TScratchDatabase To(engPostgreSQL, &EmptyRegister());
      TConnection& C = *To.Connection();
      PGconn* H = Handle(C);
      State.ResumeTiming();
      C.Execute(QStringLiteral("BEGIN"));
      for (const QString& T : D.Tables)
        C.Execute(
            QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(C.BackEnd().QuoteName(T)));
      for (auto T = D.Tables.crbegin(); T != D.Tables.crend(); ++T)
        C.Execute(QStringLiteral("DELETE FROM %1").arg(C.BackEnd().QuoteName(*T)));
      for (const QString& T : D.Tables) {
        PGresult* R =
            PQexec(H, QStringLiteral("COPY %1 FROM STDIN").arg(C.BackEnd().QuoteName(T)).toUtf8());
        Check(PQresultStatus(R) == PGRES_COPY_IN, H, State);
        PQclear(R);
        QFile F(D.Dir.filePath(T));
        F.open(QIODevice::ReadOnly);
        while (!F.atEnd()) {
          const QByteArray Chunk = F.read(256 * 1024);
          PQputCopyData(H, Chunk.constData(), int(Chunk.size()));
        }
        PQputCopyEnd(H, nullptr);
        while (PGresult* E = PQgetResult(H)) {
          Check(PQresultStatus(E) == PGRES_COMMAND_OK, H, State);
          PQclear(E);
        }
      }
      for (const QString& T : D.Tables)
        C.Execute(
            QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(C.BackEnd().QuoteName(T)));
      C.Execute(QStringLiteral("COMMIT"));
      C.BackEnd().AfterBulkLoad(C);
      State.PauseTiming();
    }
    State.ResumeTiming();
  }
}

} // namespace

void RegisterCopyBenchmarks() {
  if (!BenchEngines().contains(engPostgreSQL)) return;
  benchmark::RegisterBenchmark("BM_CopyRegister/postgres", CopyRegister)
      ->Arg(1000000)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_CopyRegisterBaseline/postgres", CopyRegisterBaseline)
      ->Arg(1000000)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
}
