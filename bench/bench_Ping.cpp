// The availability check over 1,000 hosts, half answering (loopback) and half
// silent (routed into the benchmark's own network namespace, where nobody
// answers), against one silent host: one time-out. The requests go out
// together, so the whole check should take little more than one time-out.
#include "IcmpClient.h"
#include "TestNetwork.h"

#include <benchmark/benchmark.h>

namespace {

TTestNetwork& Network() {
  static TTestNetwork Net;
  return Net;
}

void Check(benchmark::State& State, const QStringList& Hosts) {
  if (!Network().Error().isEmpty()) {
    State.SkipWithError(Network().Error().toStdString().c_str());
    return;
  }
  int Answered = 0, Silent = 0;
  for (auto _ : State) {
    TIcmpClient Client(Network().Socket(true));
    Answered = Silent = 0;
    Client.PingAll(Hosts, [&](int, TPingStatus S) {
      ++(S == TPingStatus::EchoReply ? Answered : Silent);
    });
  }
  State.counters["answered"] = Answered;
  State.counters["silent"] = Silent;
}

// Names in the order of the check (by name): the silent ones ("10.77…")
// before the answering ones ("127.0…").
void BM_PingCheck(benchmark::State& State) {
  QStringList Hosts;
  for (int I = 0; I < State.range(0) / 2; ++I)
    Hosts << TTestNetwork::Silent(I);
  for (int I = 0; I < State.range(0) / 2; ++I)
    Hosts << TTestNetwork::Answering(I);
  Check(State, Hosts);
}

void BM_PingCheckBaseline(benchmark::State& State) {
  Check(State, {TTestNetwork::Silent(0)});
}

} // namespace

// Real time: the check waits, it hardly works.
BENCHMARK(BM_PingCheck)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PingCheckBaseline)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
