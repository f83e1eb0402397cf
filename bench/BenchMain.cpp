#include <QCoreApplication>
#include <benchmark/benchmark.h>

void RegisterDataSetBenchmarks();
void RegisterLoadTreeBenchmarks();

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  RegisterDataSetBenchmarks();
  RegisterLoadTreeBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
