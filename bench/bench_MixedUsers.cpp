// Many users of one server at once: each connection on a thread of its own
// runs the same mix of what people do in a register (the tree loaded,
// searches, a device renamed, a component moved to another device, a
// department moved among its siblings, a device cloned) for a share of a
// fixed number of steps. Counters: steps a second, the slowest step, the
// conflicts that were tried again, failures (which fail the case), and the
// processor time a step took in the users' threads and in their server
// processes (where the server runs on this machine), which tells work that
// grows with the number of users from time spent waiting.
#include "BenchDatabase.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "KovraADO.h"
#include "ServerProcs.h"
#include "Transaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

const DemoData::TScale Scale{100, 10, 10, 2};
constexpr int Steps = 1200;

struct TKeys {
  int Departments = 0, Devices = 0, Components = 0;
  int FirstDepartment = 0, FirstDevice = 0, FirstComponent = 0;
};

TKeys KeysOf(TConnection& C) {
  QSqlQuery Q = C.Execute(QStringLiteral(
      R"(SELECT MIN("IdDepartment"), COUNT(*), (SELECT MIN("IdDevice") FROM "DeviceUnit"),
         (SELECT COUNT(*) FROM "DeviceUnit"), (SELECT MIN("IdComponent") FROM "CompleteSet"),
         (SELECT COUNT(*) FROM "CompleteSet") FROM "Department")"));
  Q.next();
  return {Q.value(1).toInt(), Q.value(3).toInt(), Q.value(5).toInt(),
          Q.value(0).toInt(), Q.value(2).toInt(), Q.value(4).toInt()};
}

struct TUserResult {
  qint64 SlowestNs = 0;
  qint64 TreeNs = 0; // in the whole-tree loads
  qint64 AllNs = 0;
  qint64 ClientCpuNs = 0;  // the thread's processor time over its steps
  qint64 ServerCpuNs = -1; // its server process's, where it can be read
  int Conflicts = 0;
  QString Failure;
};

qint64 ThreadCpuNs() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return qint64(T.tv_sec) * 1000000000 + T.tv_nsec;
}

// The processor time of a local server process (user and system, from
// /proc), or -1 where it cannot be read: a server on another machine, whose
// process number may name some other process here.
qint64 ProcessCpuNs(qint64 Pid) {
  QFile F(QStringLiteral("/proc/%1/stat").arg(Pid));
  if (Pid <= 0 || !F.open(QIODevice::ReadOnly)) return -1;
  const QByteArray Text = F.readAll();
  if (!Text.contains("(postgres)")) return -1;
  // The fields after the command's name, which may hold blanks itself.
  const QList<QByteArray> Fields = Text.mid(Text.lastIndexOf(')') + 2).split(' ');
  if (Fields.size() < 13) return -1;
  static const long Ticks = sysconf(_SC_CLK_TCK);
  return (Fields[11].toLongLong() + Fields[12].toLongLong()) * (1000000000 / Ticks);
}

qint64 ServerPid(TConnection& C) {
  QSqlQuery Q = C.Execute(QStringLiteral("SELECT pg_backend_pid()"));
  return Q.next() ? Q.value(0).toLongLong() : -1;
}

void Procedure(TConnection& C, const char* Name, const TArgs& Args, bool Rows) {
  TDataSet P;
  P.SetConnection(&C);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QString::fromLatin1(Name) + QStringLiteral(";1"));
  if (Rows)
    OpenWithParams(&P, Args);
  else
    ExecWithParams(&P, Args);
}

// One step of the mix; a conflict with another user's transaction is tried
// again, as the program does.
void Step(TConnection& C, int Kind, std::mt19937& Random, const TKeys& K, TUserResult& R) {
  auto Pick = [&Random](int First, int Count) {
    return First + int(Random() % unsigned(std::max(Count, 1)));
  };
  for (int Attempt = 1;; ++Attempt) {
    try {
      switch (Kind) {
      case 0:
        Procedure(C, "LoadTree", {}, true);
        break;
      case 1:
      case 2:
      case 3:
        Procedure(C, "GridSearch",
                  {QStringLiteral("Устройство %1").arg(Random() % 100, 4, 10, QLatin1Char('0'))},
                  true);
        break;
      case 4:
      case 5: {
        TTransaction T(C);
        C.Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "DevcName" = ? WHERE "IdDevice" = ?)"),
                  {QStringLiteral("Устройство %1").arg(Random()), Pick(K.FirstDevice, K.Devices)});
        T.Commit();
        break;
      }
      case 6:
      case 7: {
        TTransaction T(C);
        C.Execute(QStringLiteral(
                      R"(UPDATE "CompleteSet" SET "CmplIdDevice" = ? WHERE "IdComponent" = ?)"),
                  {Pick(K.FirstDevice, K.Devices), Pick(K.FirstComponent, K.Components)});
        T.Commit();
        break;
      }
      case 8:
        Procedure(
            C, "MoveTree",
            {QStringLiteral("D"), Pick(K.FirstDepartment, K.Departments), Random() % 2 ? 1 : -1},
            false);
        break;
      default:
        Procedure(C, "CloneDevice", {Pick(K.FirstDevice, K.Devices)}, false);
      }
      return;
    } catch (const EDatabaseConflict&) {
      ++R.Conflicts;
      if (Attempt == TConnection::MaxAttempts) throw;
    }
  }
}

// The users start together once each has logged in: what is measured is
// their work, not their logins.
struct TStart {
  std::mutex Lock;
  std::condition_variable Changed;
  int Ready = 0;
  bool Go = false;
};

void User(const TConnection& Shared, int Count, unsigned Seed, const TKeys& K, TUserResult& R,
          TStart& Start) {
  try {
    TConnection C;
    C.SetEngine(Shared.Engine());
    C.SetDataSource(Shared.DataSource());
    C.SetDatabaseName(Shared.DatabaseName());
    try {
      C.Open();
    } catch (...) {
      std::lock_guard<std::mutex> L(Start.Lock);
      ++Start.Ready;
      Start.Changed.notify_all();
      throw;
    }
    {
      std::unique_lock<std::mutex> L(Start.Lock);
      ++Start.Ready;
      Start.Changed.notify_all();
      Start.Changed.wait(L, [&Start] { return Start.Go; });
    }
    const qint64 Server = ServerPid(C);
    const qint64 ServerBefore = ProcessCpuNs(Server), ClientBefore = ThreadCpuNs();
    std::mt19937 Random(Seed);
    for (int I = 0; I < Count; ++I) {
      QElapsedTimer T;
      T.start();
      const int Kind = int(Random() % 10);
      Step(C, Kind, Random, K, R);
      const qint64 Took = T.nsecsElapsed();
      R.SlowestNs = std::max(R.SlowestNs, Took);
      R.AllNs += Took;
      if (Kind == 0) R.TreeNs += Took;
    }
    R.ClientCpuNs = ThreadCpuNs() - ClientBefore;
    const qint64 ServerAfter = ProcessCpuNs(Server);
    if (ServerBefore >= 0 && ServerAfter >= 0) R.ServerCpuNs = ServerAfter - ServerBefore;
  } catch (const Exception& E) {
    R.Failure = E.Message() + QLatin1Char(' ') + E.Detail();
  }
}

void MixedUsers(benchmark::State& State, TEngine Engine) {
  const int Users = int(State.range(0));
  qint64 Slowest = 0, Tree = 0, All = 0, ClientCpu = 0, ServerCpu = 0;
  bool ServerCpuKnown = true;
  int Conflicts = 0;
  for (auto _ : State) {
    // Each round on a register of its own: the clones, renames and moves of
    // the rounds and cases before would otherwise make the later ones (the
    // larger numbers of users) read a larger tree.
    const std::unique_ptr<TBenchDatabase> Db = FreshScaleRegister(Engine, Scale);
    TConnection* C = Db->Connection();
    const TKeys K = KeysOf(*C);
    std::vector<TUserResult> Results(size_t(Users), TUserResult{});
    std::vector<std::thread> Threads;
    TStart Start;
    for (int U = 0; U < Users; ++U)
      Threads.emplace_back(User, std::cref(*C), Steps / Users, unsigned(U + 1), std::cref(K),
                           std::ref(Results[size_t(U)]), std::ref(Start));
    {
      std::unique_lock<std::mutex> L(Start.Lock);
      Start.Changed.wait(L, [&] { return Start.Ready == Users; });
      Start.Go = true;
    }
    const auto Began = std::chrono::steady_clock::now();
    Start.Changed.notify_all();
    for (std::thread& T : Threads)
      T.join();
    State.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count());
    for (const TUserResult& R : Results) {
      if (!R.Failure.isEmpty()) State.SkipWithError(R.Failure.toStdString().c_str());
      Slowest = std::max(Slowest, R.SlowestNs);
      Conflicts += R.Conflicts;
      Tree += R.TreeNs;
      All += R.AllNs;
      ClientCpu += R.ClientCpuNs;
      ServerCpuKnown = ServerCpuKnown && R.ServerCpuNs >= 0;
      ServerCpu += R.ServerCpuNs;
    }
  }
  const double StepsDone = double(Steps / Users * Users) * double(State.iterations());
  State.counters["StepsPerSecond"] = benchmark::Counter(StepsDone, benchmark::Counter::kIsRate);
  State.counters["ClientCpuMsPerStep"] = double(ClientCpu) / 1e6 / StepsDone;
  if (ServerCpuKnown) State.counters["ServerCpuMsPerStep"] = double(ServerCpu) / 1e6 / StepsDone;
  State.counters["SlowestMs"] = double(Slowest) / 1e6;
  State.counters["Conflicts"] = Conflicts;
  // The share of the users' time spent loading the whole tree.
  State.counters["TreePercent"] = All > 0 ? 100.0 * double(Tree) / double(All) : 0;
}

} // namespace

void RegisterMixedUsersBenchmarks() {
  if (!BenchEngines().contains(engPostgreSQL)) return;
  benchmark::RegisterBenchmark("BM_MixedUsers/postgres", MixedUsers, engPostgreSQL)
      ->Arg(1)
      ->Arg(2)
      ->Arg(5)
      ->Arg(10)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
}
