// The ICMP client, in a network of the tests' own: loopback addresses answer,
// 10.77.0.0/16 never does. The name that does not resolve is not a valid host
// name, so the resolver turns it down without asking any server.
#include "IcmpClient.h"
#include "TestNetwork.h"

#include <QDeadlineTimer>
#include <QMap>
#include <gtest/gtest.h>
#include <chrono>
#include <thread>

namespace {

const QString BadName = QStringLiteral("нет хоста");

class Icmp : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    if (!Net.Error().isEmpty()) GTEST_FAIL() << Net.Error().toStdString();
  }
  QMap<int, QList<TPingStatus>> PingAll(const QStringList& Hosts, int MaxInFlight = 512,
                                          int Timeout = 1000) {
    TIcmpClient Client(Net.Socket(GetParam()));
    Client.MaxInFlight = MaxInFlight;
    Client.Timeout = Timeout;
    QMap<int, QList<TPingStatus>> Results;
    Client.PingAll(Hosts, [&](int I, TPingStatus S) { Results[I].append(S); });
    return Results;
  }
  TTestNetwork Net;
};

INSTANTIATE_TEST_SUITE_P(Sockets, Icmp, ::testing::Values(true, false),
                         [](const auto& Info) { return Info.param ? "Datagram" : "Raw"; });

TEST_P(Icmp, EachHostGetsOneResultOfItsOwn) {
  const QStringList Hosts = {TTestNetwork::Answering(0), TTestNetwork::Silent(0), BadName,
                             QString(), TTestNetwork::Answering(1), TTestNetwork::Answering(1),
                             QStringLiteral("localhost")};
  const auto Results = PingAll(Hosts);
  const QList<TPingStatus> Expected = {TPingStatus::EchoReply, TPingStatus::TimedOut,
                                       TPingStatus::NotHost,   TPingStatus::NotHost,
                                       TPingStatus::EchoReply, TPingStatus::EchoReply,
                                       TPingStatus::EchoReply};
  ASSERT_EQ(Results.size(), Hosts.size());
  for (int I = 0; I < Hosts.size(); ++I)
    EXPECT_EQ(Results[I], QList<TPingStatus>{Expected[I]}) << Hosts[I].toStdString();
}

// More hosts than requests in flight: the silent ones hold their places until
// their time-outs, and the queue behind them still gets through. The time-out
// leaves a loopback echo room on a machine busy with other tests.
TEST_P(Icmp, ManyHostsThroughFewPlaces) {
  QStringList Hosts;
  QList<TPingStatus> Expected;
  for (int I = 0; I < 300; ++I) {
    Hosts << TTestNetwork::Answering(I);
    Expected << TPingStatus::EchoReply;
    if (I % 3 == 0) {
      Hosts << TTestNetwork::Silent(I % 40);
      Expected << TPingStatus::TimedOut;
    }
  }
  const auto Results = PingAll(Hosts, 64, 1000);
  ASSERT_EQ(Results.size(), Hosts.size());
  for (int I = 0; I < Hosts.size(); ++I)
    ASSERT_EQ(Results[I], QList<TPingStatus>{Expected[I]}) << Hosts[I].toStdString();
}

TEST_P(Icmp, CancelEndsTheWait) {
  TIcmpClient Client(Net.Socket(GetParam()));
  Client.Timeout = 600000;
  std::atomic<int> Count = 0;
  std::thread Run([&] {
    Client.PingAll({TTestNetwork::Answering(0), TTestNetwork::Silent(0)},
                   [&](int, TPingStatus) { ++Count; });
  });
  // The answering host's reply first; cancelled in any case, so a lost echo
  // fails the case instead of holding it.
  const QDeadlineTimer Deadline(30000);
  while (Count < 1 && !Deadline.hasExpired())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Client.Cancel();
  Run.join();
  EXPECT_EQ(Count, 1);
}

} // namespace
