// The placement tab's tree over 1,000 departments × 10 workplaces × 10
// devices: rebuilding the tree model and laying out the view, against the
// bare fetch of LoadTree's rows.
#include "BenchDatabase.h"
#include "BenchModule.h"
#include "DataSet.h"
#include "dmChainData.h"
#include "fmLayout.h"

#include <QApplication>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// Rows = departments × 111 (the department, 10 workplaces, 100 devices).
TConnection* Register(TEngine Engine, int Rows) {
  return ScaleRegister(Engine, {Rows / 111, 10, 10, 0});
}

void RefreshTree(benchmark::State& State, TEngine Engine) {
  TBenchModule Module(Register(Engine, int(State.range(0))));
  TdmChain Chain;
  TLayoutMainFM Form;
  Form.resize(1000, 700);
  Form.show();
  for (auto _ : State) {
    Form.RefreshTree();
    Form.tvPlace->doItemsLayout();
    QApplication::processEvents();
  }
  // What the tree holds: the heap in use with it, less the heap in use without it.
  const size_t With = mallinfo2().uordblks;
  Form.FTree->BeginRebuild();
  Form.FTree->EndRebuild();
  const size_t Without = mallinfo2().uordblks;
  State.counters["TreeMB"] = double(With > Without ? With - Without : 0) / (1024.0 * 1024.0);
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void RefreshTreeBaseline(benchmark::State& State, TEngine Engine) {
  TBenchModule Module(Register(Engine, int(State.range(0))));
  TDataSet Rows;
  Rows.SetCommandType(cmdStoredProc);
  Rows.SetCommandText(QStringLiteral("LoadTree;1"));
  for (auto _ : State) {
    Rows.Open();
    benchmark::DoNotOptimize(Rows.RecordCount());
    Rows.Close();
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

} // namespace

void RegisterRefreshTreeBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    benchmark::RegisterBenchmark(("BM_RefreshTree" + S).c_str(), RefreshTree, E)
        ->Arg(111000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_RefreshTreeBaseline" + S).c_str(), RefreshTreeBaseline, E)
        ->Arg(111000)
        ->Unit(benchmark::kMillisecond);
  }
}
