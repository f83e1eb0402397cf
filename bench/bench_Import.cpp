// What reading a spreadsheet costs an import: 100,000 rows of components
// (in 1,000 workplaces of 100 departments, ten devices each) imported from
// a CSV file — read, told apart, its columns guessed, handed over — against
// the same rows handed to the same procedure without a file. Each round is
// taken back, so every round imports into the same empty register.
#include "BenchDatabase.h"
#include "DataSet.h"
#include "ImportMapping.h"
#include "KovraADO.h"
#include "KovraCsv.h"
#include "Schema.h"
#include "ServerProcs.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

TConnection* Empty(TEngine Engine) {
  return SharedDatabase("import-empty", Engine, [](TConnection& C) {
    Schema::Migrate(C);
    RegisterServerProcedures();
  });
}

// The sheet of `Rows` rows, written once per size.
QString Sheet(int Rows) {
  static QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("sheet-%1.csv").arg(Rows));
  if (QFile::exists(Name)) return Name;
  QByteArray Text("Отдел;Рабочее место;Тип устройства;Устройство;Номер ОИТ;"
                  "Тип комплектующего;Модель;Производитель;Серийный номер;Цена\r\n");
  for (int I = 0; I < Rows; ++I) {
    const int Device = I / 10, Place = Device / 10, Department = Place / 10;
    Text += QStringLiteral("Отдел %1 › Группа;Место %2;Компьютер;ПК %3;ОИТ-%3;Память;"
                           "DDR4 %4GB;Kingston;SN-%5;\"1 %6,50\"\r\n")
                .arg(Department)
                .arg(Place)
                .arg(Device)
                .arg(4 << (I % 3))
                .arg(I)
                .arg(I % 1000, 3, 10, QLatin1Char('0'))
                .toUtf8();
  }
  QFile F(Name);
  F.open(QIODevice::WriteOnly);
  F.write(Text);
  return Name;
}

QString RowsOfFile(const QString& Name, const QList<TImportField>& Fields) {
  QFile F(Name);
  F.open(QIODevice::ReadOnly);
  const TCsvTable T = ReadCsv(F.readAll());
  return ImportRowsText(T, GuessMapping(T.Headings, Fields));
}

void ImportCsv(benchmark::State& State, TEngine Engine, bool FromFile) {
  TConnection* C = Empty(Engine);
  const QString Name = Sheet(int(State.range(0)));
  const QList<TImportField> Known = ReadImportFields(C);
  const QString Prepared = RowsOfFile(Name, Known);
  TDataSet P;
  P.SetConnection(C);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("ImportRows;1"));
  for (auto _ : State) {
    C->BeginTrans();
    OpenWithParams(&P, {FromFile ? RowsOfFile(Name, Known) : Prepared, true, false,
                        QStringLiteral("sheet.csv")});
    if (P.RecordCount() != State.range(0)) State.SkipWithError("not every row was imported");
    P.Close();
    State.PauseTiming();
    C->RollbackTrans();
    // The rows taken back leave dead ones behind on a server: gone before
    // the next round, so that every round meets the same tables.
    C->BackEnd().AfterBulkLoad(*C);
    State.ResumeTiming();
  }
}

} // namespace

void RegisterImportBenchmarks() {
  for (TEngine E : BenchEngines()) {
    const std::string S = EngineSuffix(E).toStdString();
    benchmark::RegisterBenchmark(("BM_ImportCsv" + S).c_str(), ImportCsv, E, true)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark(("BM_ImportCsvBaseline" + S).c_str(), ImportCsv, E, false)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}
