// LoadTree over a register of 1,000 departments × 10 workplaces × 10 devices
// against a bare SELECT of the same rows.
#include "BenchDatabase.h"
#include "DataSet.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

// Rows = departments × 111 (the department, 10 workplaces, 100 devices).
TConnection* Register(TEngine Engine, int Rows) {
  // 111,000 rows give 1,000 departments, hence 10,000 workplaces and 100,000 devices, with no
  // components. Rows should be a multiple of 111: the division drops a remainder, and the item
  // counts below would then exceed the rows present.
  return ScaleRegister(Engine, {Rows / 111, 10, 10, 0});
}

void LoadTree(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine, int(State.range(0)));
  TDataSet Tree;
  Tree.SetConnection(C);
  Tree.SetCommandType(cmdStoredProc);
  Tree.SetCommandText(QStringLiteral("LoadTree;1"));
  for (auto _ : State) {
    // Without closing the set first, a later round would not run the procedure afresh.
    Tree.Close();
    Tree.Open();
    benchmark::DoNotOptimize(Tree.RecordCount());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void LoadTreeBaseline(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine, int(State.range(0)));
  // Each branch yields name, key, parent's key, a letter for the kind and its level. COALESCE
  // gives a department without a higher one the parent 0. UNION ALL joins the tables without a
  // search for duplicates.
  const QString Sql = QStringLiteral(R"(SELECT "DprtName", "IdDepartment",
      COALESCE("DprtIdHigher", 0), 'D', 0 FROM "Department"
      UNION ALL SELECT "WrkpName", "IdWorkplace", "WrkpIdDepartment", 'W', 1 FROM "Workplace"
      UNION ALL SELECT "DevcName", "IdDevice", "DevcIdWorkplace", 'V', 2 FROM "DeviceUnit")");
  for (auto _ : State) {
    QSqlQuery Q(C->Database());
    Q.setForwardOnly(true);
    Q.exec(Sql);
    int Rows = 0;
    while (Q.next()) {
      // Five is the number of columns in each branch of the SELECT and has to change with it.
      for (int I = 0; I < 5; ++I)
        benchmark::DoNotOptimize(Q.value(I));
      ++Rows;
    }
    benchmark::DoNotOptimize(Rows);
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

} // namespace

void RegisterLoadTreeBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    benchmark::RegisterBenchmark(("BM_LoadTree" + S).c_str(), LoadTree, E)
        ->Arg(111000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_LoadTreeBaseline" + S).c_str(), LoadTreeBaseline, E)
        ->Arg(111000)
        ->Unit(benchmark::kMillisecond);
  }
}
