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

// Opens a procedure as a form does: its rows, or the first row's first
// value where that is a count (Field).
int OpenProcedure(TConnection* C, const char* Name, const QVariantList& Args = {},
                  const char* Field = nullptr) {
  TDataSet P;
  P.SetConnection(C);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QLatin1String(Name) + QStringLiteral(";1"));
  for (int I = 0; I < Args.size(); ++I)
    P.Parameters()[I + 1].SetValue(Args[I]);
  P.Open();
  return Field ? P.FieldByName(QLatin1String(Field))->AsInteger() : P.RecordCount();
}

void Summary(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine);
  const QDate Today = QDate::currentDate();
  int Warranty = 0, Replace = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(OpenProcedure(C, "SummaryKinds"));
    benchmark::DoNotOptimize(OpenProcedure(C, "SummaryYears"));
    benchmark::DoNotOptimize(OpenProcedure(C, "SummaryOnline"));
    benchmark::DoNotOptimize(OpenProcedure(C, "SummaryWarranty", {Today, 90, 0, 200}));
    Warranty = OpenProcedure(C, "SummaryWarrantyCount", {Today, 90}, "Items");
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
// lengths of warranty and, for each, the entries whose warranty ends within
// 90 days (counted, and read for the first page), the first page's entries
// read whole, and the toner's places and moves.
void SummaryBaseline(benchmark::State& State, TEngine Engine) {
  TConnection* C = Register(Engine);
  const QDate Today = QDate::currentDate();
  const QString Candidates = QStringLiteral(R"(SELECT c."IdComponent", c."DateSeller",
      c."CmplDateSet" FROM "CompleteSet" c
      WHERE c."Warranty" = ? AND c."DateSeller" >= ? AND c."DateSeller" < ?)");
  const QString Count = QStringLiteral(R"(SELECT COUNT(*) FROM "CompleteSet" c
      WHERE c."Warranty" = ? AND c."DateSeller" >= ? AND c."DateSeller" < ?)");
  QSqlQuery T =
      C->Execute(QStringLiteral(R"(SELECT "IdModel" FROM "Model" WHERE "ModlName" = 'CF259A')"));
  T.next();
  const QVariant Toner = T.value(0);
  for (auto _ : State) {
    ReadAll(C, QStringLiteral(
                   R"(SELECT "IdDepartment", "DprtIdHigher", "DprtName" FROM "Department")"));
    ReadAll(C, QStringLiteral(R"(SELECT w."WrkpIdDepartment", v."DevcIdKind", COUNT(*)
        FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
        GROUP BY w."WrkpIdDepartment", v."DevcIdKind")"));
    ReadAll(C, QStringLiteral(R"(SELECT "DateManufact", "CmplIdModel", COUNT(*) FROM "CompleteSet"
        WHERE "DateManufact" IS NOT NULL GROUP BY "DateManufact", "CmplIdModel")"));
    ReadAll(C, QStringLiteral(R"(SELECT "OnLine", COUNT(*) FROM "DeviceUnit"
        WHERE "Domain" IS NOT NULL GROUP BY "OnLine")"));
    for (int Months : {12, 24, 36, 48}) // the last finds none
      ReadAll(C, QStringLiteral(R"(SELECT MIN("Warranty") FROM "CompleteSet"
          WHERE "Warranty" > ?)"),
              {Months - 12});
    for (const QString& Sql : {Count, Candidates})
      for (int Months : {12, 24, 36}) {
        const QVariantList Range{Months, Today.addMonths(-Months).startOfDay(),
                                 Today.addDays(91).addMonths(-Months).startOfDay()};
        benchmark::DoNotOptimize(ReadAll(C, Sql, Range));
      }
    ReadAll(C, QStringLiteral(R"(SELECT c."IdComponent", d."DprtName", w."WrkpName", v."DevcName",
        k."KindName", m."ModlName" FROM "CompleteSet" c
        JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
        JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
        JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
        JOIN "Model" m ON m."IdModel" = c."CmplIdModel" JOIN "Kind" k ON k."IdKind" = m."ModlKind"
        WHERE c."IdComponent" BETWEEN 1000 AND 1199)"));
    ReadAll(C, QStringLiteral(R"(SELECT m."IdModel" FROM "Model" m
        JOIN "Kind" k ON k."IdKind" = m."ModlKind" WHERE k."KindType" = 'M'
          AND EXISTS (SELECT 1 FROM "CompleteSet" c WHERE c."CmplIdModel" = m."IdModel"))"));
    ReadAll(C, QStringLiteral(R"(SELECT c."CmplIdDevice", c."IdComponent", c."CmplDateSet",
        d."DprtName", w."WrkpName", v."DevcName" FROM "CompleteSet" c
        JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
        JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
        JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
        WHERE c."CmplIdModel" = ? AND c."CmplDateSet" IS NOT NULL)"),
            {Toner});
    ReadAll(C, QStringLiteral(R"(SELECT h."IdDevice", h."IdComponent", MIN(h."Moving")
        FROM "ComponentMove" h JOIN "CompleteSet" c ON c."IdComponent" = h."IdComponent"
        WHERE c."CmplIdModel" = ? AND h."IdDevice" IS NOT NULL GROUP BY h."IdDevice", h."IdComponent")"),
            {Toner});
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
