// The summary over a register of 1,000,000 entries (1,000 departments × 10
// workplaces × 10 devices × 10 entries, with dates, warranties, a computer
// per workplace and toner at every fiftieth device): its procedures as the
// tab reads them against the bare statements they run; the tab itself made,
// read and painted; and the quick filter over 10,000 rows of a grid.
#include "BenchDatabase.h"
#include "BenchModule.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"
#include "QuickFilter.h"
#include "fmSummary.h"

#include <QApplication>
#include <QDate>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

TConnection* Register(TEngine Engine) {
  DemoData::TScale Scale{1000, 10, 10, 10};
  Scale.Summary = true;
  return ScaleRegister(Engine, Scale);
}

int OpenProcedure(TConnection* C, const char* Name, const QVariantList& Args = {}) {
  TDataSet P;
  P.SetConnection(C);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QLatin1String(Name) + QStringLiteral(";1"));
  for (int I = 0; I < Args.size(); ++I)
    P.Parameters()[I + 1].SetValue(Args[I]);
  P.Open();
  return P.RecordCount();
}

void Summary(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine);
  const QDate Today = QDate::currentDate();
  int Warranty = 0, Replace = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(OpenProcedure(C, "SummaryKinds"));
    benchmark::DoNotOptimize(OpenProcedure(C, "SummaryYears"));
    benchmark::DoNotOptimize(OpenProcedure(C, "SummaryOnline"));
    Warranty = OpenProcedure(C, "SummaryWarranty", {Today, 90});
    Replace = OpenProcedure(C, "SummaryReplace", {Today, 30});
  }
  State.counters["Warranty"] = Warranty;
  State.counters["Replace"] = Replace;
}

int ReadAll(TConnection* C, const QString& Sql, const QVariantList& Binds = {}) {
  QSqlQuery Q(C->Database());
  Q.setForwardOnly(true);
  Q.prepare(Sql);
  for (const QVariant& B : Binds)
    Q.addBindValue(C->BackEnd().ToDriver(B));
  Q.exec();
  int Rows = 0;
  while (Q.next())
    ++Rows;
  return Rows;
}

// The statements alone: the counts grouped as the charts group them, the
// entries whose warranty may end within 90 days (one length of warranty at
// a time, as the procedure asks), and the toner's places and moves.
void SummaryBaseline(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine);
  const QDate Today = QDate::currentDate();
  const QString Year = C->BackEnd().YearOf(QStringLiteral(R"(c."DateManufact")"));
  QString Ranges;
  QVariantList Binds;
  for (int Months : {12, 24, 36}) {
    Ranges += QStringLiteral(R"(%1(c."Warranty" = ? AND COALESCE(c."DateSeller", (SELECT o."DocDate"
        FROM "Document" o WHERE o."IdDocument" = c."DocumentId"), c."CmplDateSet") BETWEEN ? AND ?))")
                  .arg(Ranges.isEmpty() ? QString() : QStringLiteral(" OR "));
    Binds << Months << Today.addMonths(-Months).addDays(-3).startOfDay()
          << Today.addDays(90).addMonths(-Months).addDays(3).startOfDay();
  }
  for (auto _ : State) {
    ReadAll(C, QStringLiteral(
                   R"(SELECT "IdDepartment", "DprtIdHigher", "DprtName" FROM "Department")"));
    ReadAll(C, QStringLiteral(R"(SELECT w."WrkpIdDepartment", v."DevcIdKind", COUNT(*)
        FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
        GROUP BY w."WrkpIdDepartment", v."DevcIdKind")"));
    ReadAll(C, QStringLiteral(R"(SELECT %1, COUNT(*) FROM "CompleteSet" c
        WHERE c."DateManufact" IS NOT NULL AND c."CmplIdModel" IN (SELECT m."IdModel" FROM "Model" m
          JOIN "Kind" k ON k."IdKind" = m."ModlKind" WHERE k."KindType" IN ('D', 'H')) GROUP BY %1)")
                   .arg(Year));
    ReadAll(C, QStringLiteral(R"(SELECT "OnLine", COUNT(*) FROM "DeviceUnit"
        WHERE "Domain" IS NOT NULL GROUP BY "OnLine")"));
    ReadAll(
        C, QStringLiteral(R"(SELECT DISTINCT "Warranty" FROM "CompleteSet" WHERE "Warranty" > 0)"));
    benchmark::DoNotOptimize(
        ReadAll(C,
                QStringLiteral(R"(SELECT c."IdComponent", c."Warranty", c."DateSeller",
                   c."CmplDateSet" FROM "CompleteSet" c WHERE %1)")
                    .arg(Ranges),
                Binds));
    ReadAll(C, QStringLiteral(R"(SELECT c."CmplIdDevice", c."IdComponent", c."CmplDateSet"
        FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
        JOIN "Kind" k ON k."IdKind" = m."ModlKind" WHERE k."KindType" = 'M' AND c."CmplDateSet" IS NOT NULL)"));
    ReadAll(C, QStringLiteral(R"(SELECT h."IdDevice", h."IdComponent", MIN(h."Moving")
        FROM "ComponentMove" h JOIN "CompleteSet" c ON c."IdComponent" = h."IdComponent"
        JOIN "Model" m ON m."IdModel" = c."CmplIdModel" JOIN "Kind" k ON k."IdKind" = m."ModlKind"
        WHERE k."KindType" = 'M' AND h."IdDevice" IS NOT NULL GROUP BY h."IdDevice", h."IdComponent")"));
  }
}

// The tab as the user meets it: made, read and painted.
void SummaryTab(benchmark::State& State, TEngine Engine) {
  TBenchModule Module(Register(Engine));
  for (auto _ : State) {
    TSummaryFM Form;
    Form.resize(1200, 800);
    Form.show();
    Form.acRefresh->trigger();
    Form.repaint();
    QApplication::processEvents();
    benchmark::DoNotOptimize(Form.taKinds->RecordCount());
  }
}

// Typing a word into the filter over 10,000 rows of five shown columns,
// and clearing it: each the grid's whole work, painting aside.
void QuickFilter(benchmark::State& State) {
  TConnection* C = Register(engSQLite);
  TDataSet Rows;
  Rows.SetConnection(C);
  Rows.SetCommandText(QStringLiteral(R"(SELECT "IdComponent", "NumberManufact", "CmplNumber",
      "DateManufact", "Warranty" FROM "CompleteSet" ORDER BY "IdComponent" LIMIT 10000)"));
  TDataSource Source;
  Source.SetDataSet(&Rows);
  QWidget Window;
  auto* Grid = new TDBGrid(&Window);
  Grid->SetDataSource(&Source);
  (new QVBoxLayout(&Window))->addWidget(Grid);
  TQuickFilter* Filter = AddQuickFilter(Grid);
  Rows.Open();
  int Shown = 0;
  for (auto _ : State) {
    Filter->edFilter->setText(QStringLiteral("инв00004"));
    Shown = Rows.RecordCount();
    Filter->edFilter->clear();
  }
  State.counters["Rows"] = Rows.RecordCount();
  State.counters["Shown"] = Shown;
}

} // namespace

void RegisterSummaryBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    benchmark::RegisterBenchmark(("BM_Summary" + S).c_str(), Summary, E)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SummaryBaseline" + S).c_str(), SummaryBaseline, E)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SummaryTab" + S).c_str(), SummaryTab, E)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::RegisterBenchmark("BM_QuickFilter", QuickFilter)
      ->Arg(10000)
      ->Unit(benchmark::kMillisecond);
}
