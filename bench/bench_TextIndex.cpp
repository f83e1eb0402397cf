// What the search's text index of the entries costs: inserting 10,000 entries
// into a register of 100,000 with the index against the same register
// without it; the index's size is a counter of the search's own cases.
#include "BenchDatabase.h"
#include "Schema.h"
#include "ServerProcs.h"
#include "Transaction.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

const DemoData::TScale Scale{100, 10, 10, 10};

// The entries' text index taken away again, by each engine's own statements.
void DropEntryIndex(TConnection& C) {
  if (C.Engine() == engSQLite) {
    for (const char* Trigger :
         {"CompleteSet_Text_ins", "CompleteSet_Text_del", "CompleteSet_Text_upd"})
      C.Execute(QStringLiteral(R"(DROP TRIGGER "%1")").arg(QLatin1String(Trigger)));
    C.Execute(QStringLiteral(R"(DROP TABLE "CompleteSet_Text")"));
  } else {
    // The folded text's column goes with its index.
    C.Execute(QStringLiteral(R"(ALTER TABLE "CompleteSet" DROP COLUMN "SearchText")"));
  }
}

TConnection* Register(TEngine Engine, bool WithIndex) {
  if (WithIndex) return ScaleRegister(Engine, Scale);
  return SharedDatabase("scale-without-text-index", Engine, [](TConnection& C) {
    Schema::Migrate(C);
    RegisterServerProcedures();
    DropEntryIndex(C);
    DemoData::FillScale(C, Scale);
  });
}

// 10,000 entries one statement each, as the program adds them, in one
// transaction taken back after each round so every round starts alike.
void InsertEntries(benchmark::State& State, TEngine Engine, bool WithIndex) {
  TConnection* C = Register(Engine, WithIndex);
  const QVariantList Keys = NewEntryKeys(*C);
  for (auto _ : State) {
    C->BeginTrans();
    QSqlQuery Q(C->Database());
    Q.prepare(
        QStringLiteral(R"(INSERT INTO "CompleteSet" ("CmplIdDevice", "CmplIdModel", "ModelKind",
        "NumberManufact", "CmplNumber") VALUES (?, ?, ?, ?, ?))"));
    for (int I = 0; I < State.range(0); ++I) {
      Q.bindValue(0, Keys[0]);
      Q.bindValue(1, Keys[1]);
      Q.bindValue(2, Keys[2]);
      Q.bindValue(3, QStringLiteral("SN-новый-%1").arg(I));
      Q.bindValue(4, QStringLiteral("Инв-Н%1").arg(I, 7, 10, QLatin1Char('0')));
      if (!Q.exec()) State.SkipWithError("the insert failed");
    }
    State.PauseTiming();
    C->RollbackTrans();
    State.ResumeTiming();
  }
}

} // namespace

void ReportTextIndexSize(benchmark::State& State, TConnection& C) {
  const QString Sql =
      C.Engine() == engSQLite
          ? QStringLiteral(
                R"(SELECT (SELECT SUM("pgsize") FROM "dbstat" WHERE "name" LIKE 'CompleteSet_Text%'),
                              (SELECT SUM("pgsize") FROM "dbstat" WHERE "name" = 'CompleteSet'))")
          : QStringLiteral(R"(SELECT pg_relation_size('"CompleteSet_Text"'),
                              pg_relation_size('"CompleteSet"'))");
  QSqlQuery Q = C.Execute(Sql);
  if (!Q.next()) return;
  State.counters["IndexMiB"] = Q.value(0).toDouble() / (1 << 20);
  State.counters["TableMiB"] = Q.value(1).toDouble() / (1 << 20);
}

void RegisterTextIndexBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    benchmark::RegisterBenchmark(("BM_InsertEntries" + S).c_str(), InsertEntries, E, true)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_InsertEntriesBaseline" + S).c_str(), InsertEntries, E, false)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
  }
}
