// The domain import over 10,000 accounts of a directory server of the
// benchmark's own (slapd, pages of 1,000): the accounts' reading against
// ldapsearch reading the same accounts in the same pages, and the whole import
// (reading, then CheckDomainUser for each account, as the import dialog does).
#include "BenchDatabase.h"
#include "DataSet.h"
#include "KovraNet.h"
#include "TestDirectory.h"

#include <QProcess>
#include <benchmark/benchmark.h>

namespace {

// Every tenth account a computer's, as in a domain of offices.
TTestDirectory& Directory(int Count) {
  // The first call's Count fixes the size of the directory; later calls get the same one whatever
  // they pass. That holds together because each case here asks for 10,000 accounts.
  static TTestDirectory* D = [Count] {
    QList<TTestDirectory::TAccount> A;
    // For 10,000 accounts this gives 9,000 users and 1,000 computers, the first of them PC9$.
    for (int I = 0; I < Count; ++I)
      A.append(I % 10 == 9 ? TTestDirectory::TAccount{QStringLiteral("PC%1$").arg(I),
                                                      {},
                                                      QStringLiteral("PC%1").arg(I),
                                                      QStringLiteral("computer")}
                           : TTestDirectory::TAccount{QStringLiteral("User%1").arg(I),
                                                      QStringLiteral("Сотрудник Номер %1").arg(I),
                                                      QStringLiteral("user%1").arg(I)});
    return new TTestDirectory(A);
  }();
  return *D;
}

// Starts the directory before any timing and turns its error into a skipped case. A caller has to
// return on false, before it asks the directory for its server or password.
bool Ready(benchmark::State& State) {
  const QString& Error = Directory(int(State.range(0))).Error();
  if (Error.isEmpty()) return true;
  State.SkipWithError(Error.toStdString().c_str());
  return false;
}

// Stands in for the login dialog: it answers with the directory's own bind name and password. The
// callback keeps a reference to D, so D must outlive it, as the static directory does.
TAskDirectoryLogin Reader(TTestDirectory& D) {
  return [&D](const QString&, TDirectoryLogin& L) {
    L = {TTestDirectory::BindName(), D.Password()};
    return true;
  };
}

void BM_EnumDomainUsers(benchmark::State& State) {
  if (!Ready(State)) return;
  TTestDirectory& D = Directory(int(State.range(0)));
  qsizetype Count = 0;
  for (auto _ : State) {
    QStringList List;
    // An empty result means success here; any text is taken as a failure. The list is new in each
    // round, so the counter shows one round's accounts and not their sum.
    if (!EnumDomainUsers(List, D.Server(), Reader(D)).isEmpty()) State.SkipWithError("failed");
    Count = List.size();
  }
  State.counters["accounts"] = double(Count);
}

void BM_EnumDomainUsersBaseline(benchmark::State& State) {
  if (!Ready(State)) return;
  TTestDirectory& D = Directory(int(State.range(0)));
  qsizetype Size = 0;
  for (auto _ : State) {
    QProcess P;
    // The noprompt option keeps ldapsearch from waiting for a key between pages. Starting the
    // process is part of the measured time.
    P.start(QStringLiteral("ldapsearch"),
            {QStringLiteral("-x"), QStringLiteral("-LLL"), QStringLiteral("-E"),
             QStringLiteral("pr=1000/noprompt"), QStringLiteral("-H"),
             QStringLiteral("ldap://") + D.Server(), QStringLiteral("-D"),
             TTestDirectory::BindName(), QStringLiteral("-w"), D.Password(), QStringLiteral("-b"),
             QStringLiteral("DC=corp,DC=example"),
             QStringLiteral("(&(objectClass=user)(sAMAccountName=*))"),
             QStringLiteral("sAMAccountName"), QStringLiteral("displayName"), QStringLiteral("cn")});
    // A round fails if ldapsearch has not ended within 120 seconds or ends with a code other than
    // 0.
    if (!P.waitForFinished(120000) || P.exitCode() != 0) State.SkipWithError("ldapsearch failed");
    Size = P.readAllStandardOutput().size();
  }
  State.counters["bytes"] = double(Size);
}

void DomainImport(benchmark::State& State, TEngine Engine) {
  if (!Ready(State)) return;
  TTestDirectory& D = Directory(int(State.range(0)));
  // The smallest register, one department with one workplace and one device, as the import is
  // measured on the users alone.
  TConnection* C = ScaleRegister(Engine, {1, 1, 1, 0});
  TDataSet Check;
  Check.SetConnection(C);
  Check.SetCommandType(cmdStoredProc);
  Check.SetCommandText(QStringLiteral("CheckDomainUser;1"));
  for (auto _ : State) {
    State.PauseTiming();
    // Users left by an earlier round would no longer be new to CheckDomainUser. The deletion is
    // kept out of the measured time.
    C->Execute(QStringLiteral(R"(DELETE FROM "User")"));
    State.ResumeTiming();
    QStringList List;
    EnumDomainUsers(List, D.Server(), Reader(D));
    for (const QString& Text : std::as_const(List)) {
      QString Login, Name;
      // An entry that ReadDirectoryAccount turns down is passed over without a call to the
      // procedure.
      if (!ReadDirectoryAccount(Text, Login, Name)) continue;
      Check.Parameters().ParamByName(QStringLiteral("@DM")).SetValue(QStringLiteral("CORP"));
      Check.Parameters().ParamByName(QStringLiteral("@US")).SetValue(Login);
      Check.Parameters().ParamByName(QStringLiteral("@UN")).SetValue(Name);
      Check.ExecProc();
    }
  }
}

} // namespace

// Real time is used because much of the work is done in other processes, whose CPU time this one's
// would not show. These two need no register and so are not repeated per engine.
BENCHMARK(BM_EnumDomainUsers)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EnumDomainUsersBaseline)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void RegisterDomainImportBenchmarks() {
  for (TEngine E : BenchEngines())
    benchmark::RegisterBenchmark(("BM_DomainImport" + EngineSuffix(E).toStdString()).c_str(),
                                 DomainImport, E)
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}
