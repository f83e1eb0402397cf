/*
 * Registers each family's cases with the benchmark library, lets the library choose and time them
 * from the command line, then frees the databases the cases shared. Registration comes before the
 * run, because the library can only run what it has been told of by then.
 */
#include "BenchDatabase.h"
#include "TimeZone.h"

#include <QApplication>
#include <benchmark/benchmark.h>

void RegisterDataSetBenchmarks();
void RegisterLoadTreeBenchmarks();
void RegisterRefreshTreeBenchmarks();
void RegisterSearchBenchmarks();
void RegisterTextIndexBenchmarks();
void RegisterDomainImportBenchmarks();
void RegisterModelTabBenchmarks();
void RegisterHistoryBenchmarks();
void RegisterCopyBenchmarks();
void RegisterMixedUsersBenchmarks();
void RegisterImportBenchmarks();
void RegisterSummaryBenchmarks();

int main(int argc, char** argv) {
  ReadTimeZoneOnce();
  // The tree is laid out headless.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  RegisterDataSetBenchmarks();
  RegisterLoadTreeBenchmarks();
  RegisterRefreshTreeBenchmarks();
  RegisterSearchBenchmarks();
  RegisterTextIndexBenchmarks();
  RegisterDomainImportBenchmarks();
  RegisterModelTabBenchmarks();
  RegisterHistoryBenchmarks();
  RegisterCopyBenchmarks();
  RegisterMixedUsersBenchmarks();
  RegisterImportBenchmarks();
  RegisterSummaryBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The shared databases sit in a static map, which would otherwise outlive App, while their
  // connections still need the application.
  ReleaseSharedDatabases();
  return 0;
}
