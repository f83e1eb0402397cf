// GridSearch over a register of 1,000,000 entries (1,000 departments × 10
// workplaces × 10 devices × 10 entries) against a plain LIKE scan of the
// entries' numbers, the same texts the search reads.
#include "BenchDatabase.h"
#include "DataSet.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

TConnection* Register(TEngine Engine) {
  return ScaleRegister(Engine, {1000, 10, 10, 10});
}

// The fragments: Cyrillic, mixed case. "нВ0424" names 1,000 entries of the
// million; "нВ" every entry (the list is cut at 1,000); "Щы" none, so that
// nothing stops a reading of every row early.
struct TFragment {
  const char* Name;
  const char16_t* Text;
};
const TFragment Fragments[] = {{"", u"нВ0424"}, {"TwoLetters", u"нВ"}, {"TwoLettersNone", u"Щы"}};

QString Fragment(const TFragment& F) {
  return QString::fromUtf16(F.Text);
}

void GridSearch(benchmark::State& State, TEngine Engine, TFragment F) {
  TConnection* C = Register(Engine);
  TDataSet P;
  P.SetConnection(C);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("GridSearch;1"));
  P.Parameters().ParamByName(QStringLiteral("@P")).SetValue(Fragment(F));
  for (auto _ : State) {
    P.Close();
    P.Open();
    benchmark::DoNotOptimize(P.RecordCount());
  }
  State.counters["Hits"] = P.RecordCount();
  ReportTextIndexSize(State, *C);
}

void GridSearchBaseline(benchmark::State& State, TEngine Engine, TFragment F) {
  TConnection* C = Register(Engine);
  const QString Pattern = QLatin1Char('%') + Fragment(F) + QLatin1Char('%');
  for (auto _ : State) {
    QSqlQuery Q(C->Database());
    Q.setForwardOnly(true);
    Q.prepare(QStringLiteral(R"(SELECT "IdComponent" FROM "CompleteSet"
        WHERE COALESCE("NumberManufact", '') || ' ' || COALESCE("CmplNumber", '') || ' ' ||
              COALESCE("NumberSeller", '') LIKE ?)"));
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
    for (const TFragment& F : Fragments) {
      const std::string Name = std::string("BM_GridSearch") + F.Name;
      benchmark::RegisterBenchmark((Name + S).c_str(), GridSearch, E, F)
          ->Arg(1000000)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((Name + "Baseline" + S).c_str(), GridSearchBaseline, E, F)
          ->Arg(1000000)
          ->Unit(benchmark::kMillisecond);
    }
  }
}
