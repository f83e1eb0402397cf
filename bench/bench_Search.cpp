// GridSearch over a register of 1,000,000 entries (1,000 departments × 10
// workplaces × 10 devices × 10 entries) against a plain LIKE scan of the
// entries' numbers.
#include "BenchDatabase.h"
#include "DataSet.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

TConnection* Register(TEngine Engine) {
  return ScaleRegister(Engine, {1000, 10, 10, 10});
}

// "нВ04242": Cyrillic, mixed case, 100 entries of a million.
QString Fragment(benchmark::State& State) {
  return State.range(1) == 2 ? QStringLiteral("нВ") : QStringLiteral("нВ04242");
}

void GridSearch(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine);
  TDataSet P;
  P.SetConnection(C);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("GridSearch;1"));
  P.Parameters().ParamByName(QStringLiteral("@P")).SetValue(Fragment(State));
  for (auto _ : State) {
    P.Close();
    P.Open();
    benchmark::DoNotOptimize(P.RecordCount());
  }
  State.counters["Hits"] = P.RecordCount();
}

void GridSearchBaseline(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine);
  const QString Pattern = QLatin1Char('%') + Fragment(State) + QLatin1Char('%');
  for (auto _ : State) {
    QSqlQuery Q(C->Database());
    Q.setForwardOnly(true);
    Q.prepare(QStringLiteral(R"(SELECT "IdComponent" FROM "CompleteSet"
        WHERE COALESCE("NumberManufact", '') || ' ' || COALESCE("CmplNumber", '') LIKE ?)"));
    Q.addBindValue(Pattern);
    Q.exec();
    int Rows = 0;
    while (Q.next())
      ++Rows;
    benchmark::DoNotOptimize(Rows);
  }
}

} // namespace

void RegisterSearchBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    // Second argument: the fragment's length class (7: selective, 2: short).
    for (int Length : {7, 2}) {
      benchmark::RegisterBenchmark(("BM_GridSearch" + S).c_str(), GridSearch, E)
          ->Args({1000000, Length})
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_GridSearchBaseline" + S).c_str(), GridSearchBaseline, E)
          ->Args({1000000, Length})
          ->Unit(benchmark::kMillisecond);
    }
  }
}
