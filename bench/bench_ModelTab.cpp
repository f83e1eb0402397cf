// The models tab opened on a model of 1,000,000 entries (1,000 departments ×
// 10 workplaces × 10 devices × 10 entries, all of one model): the real form,
// shown and painted, against the bare query's first 1,000 rows.
#include "BenchDatabase.h"
#include "BenchModule.h"
#include "BrowseSql.h"
#include "DataSet.h"
#include "dmChainData.h"
#include "fmModelList.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

namespace {

TConnection* Register(TEngine Engine) {
  return ScaleRegister(Engine, {1000, 10, 10, 10});
}

// The process's resident memory in MiB.
double ResidentMiB() {
  QFile F(QStringLiteral("/proc/self/statm"));
  if (!F.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> Pages = F.readAll().split(' ');
  return Pages.size() > 1 ? double(Pages[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) /
                                (1024.0 * 1024.0)
                          : 0;
}

void ModelTabOpen(benchmark::State& State, TEngine Engine) {
  TBenchModule Module(Register(Engine));
  TdmChain Chain;
  int Rows = 0;
  for (auto _ : State) {
    TModelListFM Form;
    Form.resize(1000, 700);
    Form.show();
    QApplication::processEvents();
    Rows = Form.taSet->RecordCount();
    benchmark::DoNotOptimize(Rows);
  }
  // Leaving the tab: its form is gone and what it read with it.
  QApplication::processEvents();
  malloc_trim(0);
  State.counters["Rows"] = Rows;
  State.counters["ResidentMiB"] = ResidentMiB();
}

void ModelTabOpenBaseline(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine);
  QSqlQuery Model(C->Database());
  Model.exec(QStringLiteral(R"(SELECT MIN("IdModel") FROM "Model")"));
  Model.next();
  const QVariant Key = Model.value(0);
  for (auto _ : State) {
    QSqlQuery Q(C->Database());
    Q.setForwardOnly(true);
    Q.prepare(BrowseSql::ModelSet() + QStringLiteral(" LIMIT 1000"));
    Q.addBindValue(Key);
    Q.exec();
    int Rows = 0;
    for (; Q.next(); ++Rows)
      for (int I = 0; I < 13; ++I)
        benchmark::DoNotOptimize(Q.value(I));
    benchmark::DoNotOptimize(Rows);
  }
}

} // namespace

void RegisterModelTabBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    benchmark::RegisterBenchmark(("BM_ModelTabOpen" + S).c_str(), ModelTabOpen, E)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_ModelTabOpenBaseline" + S).c_str(), ModelTabOpenBaseline, E)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
  }
}
