// Opening a 100,000-row query through a data set (static cursor, typed
// fields) against iterating the same query with a bare QSqlQuery.
#include "BenchDatabase.h"
#include "DataSet.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

const QString SetQuery = QStringLiteral(
    R"(SELECT "ID", "Kind", "Model", "Number", "Type", "Document", "DocumentPosition"
        FROM "BenchSet")");

// Column types come from the back end, so one CREATE text serves both engines. Each value follows
// from the row number alone, which gives SQLite and PostgreSQL the same rows to read.
void FillSet(TConnection* C, int Rows) {
  const TBackEnd& D = C->BackEnd();
  C->Execute(QStringLiteral(R"(CREATE TABLE "BenchSet" ("ID" %1, "Kind" %2, "Model" %3,
      "Number" %4, "Type" %5, "Document" %6, "DocumentPosition" %7))")
                 .arg(D.IdentityKey(ftInteger), D.TypeName(ftString, 20), D.TypeName(ftString, 102),
                      D.TypeName(ftString, 50), D.TypeName(ftFixedChar, 1), D.TypeName(ftInteger),
                      D.TypeName(ftSmallint)));
  // One transaction spans all the batches: 100,000 rows make 200 INSERT statements but a single
  // commit.
  TTransaction T(*C);
  const QString Insert = QStringLiteral(R"(INSERT INTO "BenchSet" ("Kind", "Model", "Number",
          "Type", "Document", "DocumentPosition") VALUES )");
  // Rows go in batches of 500 to keep the fill quick on both engines.
  for (int Start = 0; Start < Rows; Start += 500) {
    // Row 21 becomes SN-00000021 with model i5-1021, type H (21 % 3 is 0), a NULL document (21
    // divides by 7) and position 1. The generated values hold no quotes, so they can go into the
    // SQL text as they are.
    QStringList Values;
    // The minimum cuts the last batch short: with 1,200 rows the third batch runs from 1000 to
    // 1199.
    for (int I = Start; I < std::min(Rows, Start + 500); ++I)
      Values.append(
          QStringLiteral("('Процессор %1', 'Intel Core i5-%2 3,2 ГГц', 'SN-%3', '%4', %5, %6)")
              .arg(I % 37)
              .arg(1000 + I % 900)
              .arg(I, 8, 10, QLatin1Char('0'))
              .arg(QLatin1Char("HMS"[I % 3]))
              .arg(I % 7 == 0 ? QStringLiteral("NULL") : QString::number(I / 10))
              .arg(I % 20));
    C->Execute(Insert + Values.join(QLatin1Char(',')));
  }
  T.Commit();
}

// One filled database per engine and size, made on first use and kept.
TConnection* Filled(TEngine Engine, int Rows) {
  // The key carries only the size, as SharedDatabase adds the engine itself. The data set's case
  // and its baseline therefore read the same table, filled by whichever runs first.
  return SharedDatabase("set/" + std::to_string(Rows), Engine,
                        [Rows](TConnection& Db) { FillSet(&Db, Rows); });
}

void DataSetOpen(benchmark::State& State, TEngine Engine) {
  TConnection* C = Filled(Engine, int(State.range(0)));
  TDataSet Set;
  Set.SetConnection(C);
  Set.SetCommandText(SetQuery);
  for (auto _ : State) {
    // The set is still open from the round before; closing it makes Open run the query again.
    Set.Close();
    Set.Open();
    benchmark::DoNotOptimize(Set.RecordCount());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void DataSetOpenBaseline(benchmark::State& State, TEngine Engine) {
  TConnection* C = Filled(Engine, int(State.range(0)));
  for (auto _ : State) {
    QSqlQuery Q(C->Database());
    // Rows are read once from first to last, so the driver need not keep those already passed.
    Q.setForwardOnly(true);
    Q.exec(SetQuery);
    // Counted once per query, outside the row loop, so that the loop's cost is the reading of
    // values.
    const int Columns = Q.record().count();
    int Rows = 0;
    while (Q.next()) {
      for (int I = 0; I < Columns; ++I)
        benchmark::DoNotOptimize(Q.value(I));
      ++Rows;
    }
    benchmark::DoNotOptimize(Rows);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

} // namespace

void RegisterDataSetBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    benchmark::RegisterBenchmark(("BM_DataSetOpen" + S).c_str(), DataSetOpen, E)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_DataSetOpenBaseline" + S).c_str(), DataSetOpenBaseline, E)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond);
  }
}
