// What the history costs: adding and then changing 10,000 entries with the
// history kept against the same without its triggers; one device's history
// among a million entries through the procedure against the bare indexed
// read, with the history's bytes per entry as a counter; and the first page
// of the register's journal, newest first, on the same million.
#include "BenchDatabase.h"
#include "BenchModule.h"
#include "DataSet.h"
#include "History.h"
#include "KovraADO.h"
#include "Schema.h"
#include "ServerProcs.h"

#include "NextModal.h"
#include "fmJournal.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

const DemoData::TScale Scale{100, 10, 10, 10};

TConnection* Register(TEngine Engine, bool Kept) {
  if (Kept) return ScaleRegister(Engine, Scale);
  return SharedDatabase("scale-without-history", Engine, [](TConnection& C) {
    Schema::Migrate(C);
    RegisterServerProcedures();
    for (const TTrigger& T : History::Triggers(C.BackEnd()))
      for (const QString& Statement : C.BackEnd().DropTriggerText(T))
        C.Execute(Statement);
    DemoData::FillScale(C, Scale);
  });
}

// A register whose changes are announced to no one: as the scale register,
// without the statement triggers that send the notices.
TConnection* WithoutNotices(TEngine Engine) {
  return SharedDatabase("scale-without-notices", Engine, [](TConnection& C) {
    Schema::Migrate(C);
    RegisterServerProcedures();
    for (const QString& Kind : History::Kinds()) {
      const QString T = History::TableOfKind(Kind);
      C.Execute(
          QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2")
              .arg(C.BackEnd().QuoteName(T + QStringLiteral("_notice")), C.BackEnd().QuoteName(T)));
    }
    DemoData::FillScale(C, Scale);
  });
}

void Changes(benchmark::State& State, TConnection* C);

// 10,000 components added one statement each and then each changed, as the
// program does, in one transaction taken back after each round.
void InsertHistory(benchmark::State& State, TEngine Engine, bool Kept) {
  Changes(State, Register(Engine, Kept));
}

// The same with and without the notices of others' changes.
void InsertNotify(benchmark::State& State, TEngine Engine, bool Notices) {
  Changes(State, Notices ? ScaleRegister(Engine, Scale) : WithoutNotices(Engine));
}

void Changes(benchmark::State& State, TConnection* C) {
  const QVariantList Keys = NewEntryKeys(*C);
  for (auto _ : State) {
    C->BeginTrans();
    QSqlQuery Add(C->Database()), Change(C->Database());
    Add.prepare(QStringLiteral(R"(INSERT INTO "CompleteSet" ("CmplIdDevice", "CmplIdModel",
        "ModelKind", "NumberManufact", "CmplNumber") VALUES (?, ?, ?, ?, ?) RETURNING "IdComponent")"));
    Change.prepare(QStringLiteral(
        R"(UPDATE "CompleteSet" SET "NumberSeller" = ?, "Warranty" = ? WHERE "IdComponent" = ?)"));
    for (int I = 0; I < State.range(0); ++I) {
      Add.bindValue(0, Keys[0]);
      Add.bindValue(1, Keys[1]);
      Add.bindValue(2, Keys[2]);
      Add.bindValue(3, QStringLiteral("SN-новый-%1").arg(I));
      Add.bindValue(4, QStringLiteral("Инв-Н%1").arg(I, 7, 10, QLatin1Char('0')));
      if (!Add.exec() || !Add.next()) State.SkipWithError("the insert failed");
      Change.bindValue(0, QStringLiteral("Д-%1").arg(I));
      Change.bindValue(1, 12);
      Change.bindValue(2, Add.value(0));
      if (!Change.exec()) State.SkipWithError("the change failed");
    }
    State.PauseTiming();
    C->RollbackTrans();
    // The rows taken back leave dead ones behind on a server, more of them
    // with history kept: gone before the next round, so that every round
    // meets the same tables.
    C->BackEnd().AfterBulkLoad(*C);
    State.ResumeTiming();
  }
}

// A register whose history holds `Entries` entries: the scale register's
// own, and as many changes of its devices' names as make up the rest.
TConnection* LongHistory(TEngine Engine, int Entries) {
  return SharedDatabase("history/" + std::to_string(Entries), Engine, [Entries](TConnection& C) {
    Schema::Migrate(C);
    RegisterServerProcedures();
    DemoData::FillScale(C, {100, 10, 10, 0});
    QSqlQuery Count = C.Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "ChangeLog")"));
    Count.next();
    const int Rounds = std::max(0, Entries - Count.value(0).toInt()) / 10000 + 1;
    for (int R = 0; R < Rounds; ++R)
      C.Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "DevcName" = ? || "IdDevice")"),
                {QStringLiteral("Устройство-%1-").arg(R)});
    C.BackEnd().AfterBulkLoad(C);
  });
}

int SomeDevice(TConnection& C) {
  QSqlQuery Q = C.Execute(QStringLiteral(R"(SELECT MAX("IdDevice") / 2 FROM "DeviceUnit")"));
  Q.next();
  return Q.value(0).toInt();
}

void ReportBytesPerEntry(benchmark::State& State, TConnection& C) {
  QSqlQuery Q =
      C.Execute(C.Engine() == engSQLite
                    ? QStringLiteral(R"(SELECT (SELECT SUM("pgsize") FROM "dbstat"
                WHERE "name" IN ('ChangeLog', 'ChangeLog_Object')), COUNT(*) FROM "ChangeLog")")
                    : QStringLiteral(R"(SELECT pg_total_relation_size('"ChangeLog"'), COUNT(*)
                FROM "ChangeLog")"));
  if (Q.next() && Q.value(1).toDouble() > 0)
    State.counters["BytesPerEntry"] = Q.value(0).toDouble() / Q.value(1).toDouble();
}

// One device's history through the procedure, as its editor's "История" reads it.
void DeviceHistory(benchmark::State& State, TEngine Engine) {
  TConnection* C = LongHistory(Engine, int(State.range(0)));
  const int Device = SomeDevice(*C);
  TDataSet P;
  P.SetConnection(C);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("ObjectHistory;1"));
  for (auto _ : State) {
    OpenWithParams(&P, {QStringLiteral("DeviceUnit"), QString::number(Device)});
    benchmark::DoNotOptimize(P.RecordCount());
  }
  ReportBytesPerEntry(State, *C);
}

void DeviceHistoryBaseline(benchmark::State& State, TEngine Engine) {
  TConnection* C = LongHistory(Engine, int(State.range(0)));
  const int Device = SomeDevice(*C);
  for (auto _ : State) {
    QSqlQuery Q(C->Database());
    Q.setForwardOnly(true);
    Q.prepare(QStringLiteral(R"(SELECT "IdChange", "ChgTime", "ChgUser", "ChgAction", "ChgLines"
        FROM "ChangeLog" WHERE "ChgTable" = ? AND "ChgKey" = ? ORDER BY "IdChange" DESC)"));
    Q.addBindValue(QStringLiteral("DeviceUnit"));
    Q.addBindValue(QString::number(Device));
    Q.exec();
    int Rows = 0;
    while (Q.next()) {
      for (int I = 0; I < 5; ++I)
        benchmark::DoNotOptimize(Q.value(I));
      ++Rows;
    }
    benchmark::DoNotOptimize(Rows);
  }
}

// The journal's first page, newest first, as its tab opens.
void JournalPage(benchmark::State& State, TEngine Engine) {
  TConnection* C = LongHistory(Engine, int(State.range(0)));
  TDataSet P;
  P.SetConnection(C);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("ChangeJournal;1"));
  for (auto _ : State) {
    OpenWithParams(&P, {QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), 0, 200});
    benchmark::DoNotOptimize(P.RecordCount());
  }
}

// The journal's tab on the same million, as a person uses it: the tab made,
// its first page read and painted; with Text, a word typed into its text
// filter and Enter pressed (a word some two hundred entries hold, of a million).
void JournalTab(benchmark::State& State, TEngine Engine, bool Text) {
  TBenchModule Module(LongHistory(Engine, int(State.range(0))));
  int Rows = 0;
  for (auto _ : State) {
    TJournalFM Form;
    Form.resize(1200, 800);
    Form.show();
    if (Text) {
      TypeText(Form.edText, QStringLiteral("устройство-3-49"));
      QTest::keyClick(Form.edText, Qt::Key_Return);
    }
    Form.repaint();
    QApplication::processEvents();
    Rows = Form.taJournal->RecordCount();
  }
  State.counters["Rows"] = Rows;
}

} // namespace

void RegisterHistoryBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    benchmark::RegisterBenchmark(("BM_InsertHistory" + S).c_str(), InsertHistory, E, true)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_InsertHistoryBaseline" + S).c_str(), InsertHistory, E, false)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond);
    if (E == engPostgreSQL) {
      benchmark::RegisterBenchmark(("BM_InsertNotify" + S).c_str(), InsertNotify, E, true)
          ->Arg(10000)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_InsertNotifyBaseline" + S).c_str(), InsertNotify, E, false)
          ->Arg(10000)
          ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark(("BM_DeviceHistory" + S).c_str(), DeviceHistory, E)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_DeviceHistoryBaseline" + S).c_str(), DeviceHistoryBaseline, E)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_JournalPage" + S).c_str(), JournalPage, E)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_JournalTab" + S).c_str(), JournalTab, E, false)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_JournalTabText" + S).c_str(), JournalTab, E, true)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}
