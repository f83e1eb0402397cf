/*
 * Drives a shell script through bash to start, fail over and stop two servers around each test,
 * and opens connections to them. SetUp keeps the folder and two ports the script prints; later
 * calls pass that folder back to the script or build loopback addresses from the ports.
 */
#include "StandbyPair.h"

#include <QProcess>
#include <QSqlQuery>

namespace {

QString Script() {
  return QStringLiteral(VX_STANDBY_SCRIPT);
}

} // namespace

void TStandbyPair::SetUp() {
  QProcess P;
  P.start(QStringLiteral("bash"), {Script(), QStringLiteral("start")});
  const bool Ran = P.waitForFinished(180000) && P.exitCode() == 0;
  const QStringList Out = QString::fromUtf8(P.readAllStandardOutput()).split(u' ');
  // Output such as "/tmp/p 5433 5434" and a newline splits into three; the last part keeps the
  // newline, hence trimmed() below.
  if (!Ran || Out.size() != 3) {
    const std::string Why = P.readAllStandardError().toStdString();
    // Both macros return from SetUp, so Dir stays empty and TearDown has nothing to stop.
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "no primary and standby: " << Why;
    GTEST_SKIP() << "cannot start a primary and a standby here: " << Why;
  }
  Dir = Out[0];
  Primary = Out[1].toInt();
  Second = Out[2].trimmed().toInt();
}

void TStandbyPair::TearDown() {
  if (Dir.isEmpty()) return;
  QProcess P;
  P.start(QStringLiteral("bash"), {Script(), QStringLiteral("stop"), Dir});
  P.waitForFinished(120000);
}

void TStandbyPair::Fail() {
  QProcess P;
  P.start(QStringLiteral("bash"), {Script(), QStringLiteral("fail"), Dir});
  ASSERT_TRUE(P.waitForFinished(180000));
  ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
}

std::unique_ptr<TConnection> TStandbyPair::Connect(const QString& Source, const QString& Database) {
  auto C = std::make_unique<TConnection>();
  C->SetEngine(engPostgreSQL);
  C->SetDataSource(Source);
  C->SetDatabaseName(Database);
  C->Open();
  return C;
}

void TStandbyPair::WaitForStandby(TConnection& OnPrimary) {
  // Read once, so later writes on the primary do not prolong the wait.
  QSqlQuery Q = OnPrimary.Execute(QStringLiteral("SELECT pg_current_wal_lsn()::text"));
  ASSERT_TRUE(Q.next());
  const QString Lsn = Q.value(0).toString();
  auto S = Connect(QStringLiteral("127.0.0.1:%1").arg(Second));
  for (;;) {
    QSqlQuery R = S->Execute(QStringLiteral("SELECT pg_last_wal_replay_lsn() >= ?::pg_lsn"), {Lsn});
    if (R.next() && R.value(0).toBool()) return;
    S->Execute(QStringLiteral("SELECT pg_sleep(0.01)"));
  }
}

QString TStandbyPair::BothServers(bool StandbyFirst) const {
  const int First = StandbyFirst ? Second : Primary, Then = StandbyFirst ? Primary : Second;
  return QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(First).arg(Then);
}

int ServerPort(TConnection& C) {
  // The server itself answers, which tells the two apart when the source lists both.
  QSqlQuery Q = C.Execute(QStringLiteral("SELECT inet_server_port()"));
  return Q.next() ? Q.value(0).toInt() : 0;
}
