// A primary and its streaming standby, both started by the test on the
// loopback: a data source that names both reaches the one that accepts
// writes; when the primary stops and the standby is promoted, the next
// action fails with one message, the program goes on, and the action after
// it reaches the new primary. An edit whose save failed so keeps what was
// typed and is saved again.
#include "Connection.h"
#include "DataSet.h"
#include "Exceptions.h"
#include "Field.h"
#include "QtPrinters.h"

#include <QProcess>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class Standby : public ::testing::Test {
protected:
  void SetUp() override {
    QProcess P;
    P.start(QStringLiteral("bash"), {Script(), QStringLiteral("start")});
    const bool Ran = P.waitForFinished(180000) && P.exitCode() == 0;
    const QStringList Out = QString::fromUtf8(P.readAllStandardOutput()).split(u' ');
    if (!Ran || Out.size() != 3) {
      const std::string Why = P.readAllStandardError().toStdString();
      if (qEnvironmentVariable("CI") == u"true") FAIL() << "no primary and standby: " << Why;
      GTEST_SKIP() << "cannot start a primary and a standby here: " << Why;
    }
    Dir = Out[0];
    Primary = Out[1].toInt();
    Second = Out[2].trimmed().toInt();
  }
  void TearDown() override {
    if (Dir.isEmpty()) return;
    QProcess P;
    P.start(QStringLiteral("bash"), {Script(), QStringLiteral("stop"), Dir});
    P.waitForFinished(120000);
  }
  static QString Script() { return QStringLiteral(VX_SOURCE_DIR "/tests/support/pg_standby.sh"); }
  void Fail() {
    QProcess P;
    P.start(QStringLiteral("bash"), {Script(), QStringLiteral("fail"), Dir});
    ASSERT_TRUE(P.waitForFinished(180000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  }
  std::unique_ptr<TConnection> Connect(const QString& Source) {
    auto C = std::make_unique<TConnection>();
    C->SetEngine(engPostgreSQL);
    C->SetDataSource(Source);
    C->SetDatabaseName(QStringLiteral("postgres"));
    C->Open();
    return C;
  }
  // The standby has replayed everything the primary wrote so far.
  void WaitForStandby(TConnection& OnPrimary) {
    QSqlQuery Q = OnPrimary.Execute(QStringLiteral("SELECT pg_current_wal_lsn()::text"));
    ASSERT_TRUE(Q.next());
    const QString Lsn = Q.value(0).toString();
    auto S = Connect(QStringLiteral("127.0.0.1:%1").arg(Second));
    for (;;) {
      QSqlQuery R =
          S->Execute(QStringLiteral("SELECT pg_last_wal_replay_lsn() >= ?::pg_lsn"), {Lsn});
      if (R.next() && R.value(0).toBool()) return;
      S->Execute(QStringLiteral("SELECT pg_sleep(0.01)"));
    }
  }

  QString Dir;
  int Primary = 0, Second = 0;
};

int Port(TConnection& C) {
  QSqlQuery Q = C.Execute(QStringLiteral("SELECT inet_server_port()"));
  return Q.next() ? Q.value(0).toInt() : 0;
}

} // namespace

TEST_F(Standby, AfterTheStandbyTakesOverTheNextActionReachesItAndATypedEditIsSavedAgain) {
  // The standby first: the connection goes on to the server that accepts writes.
  auto C = Connect(QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(Second).arg(Primary));
  EXPECT_EQ(Port(*C), Primary);
  C->Execute(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(40))"));
  C->Execute(QStringLiteral("INSERT INTO t VALUES (1, 'до')"));
  TDataSet D;
  D.SetConnection(C.get());
  D.SetCommandText(QStringLiteral("SELECT id, name FROM t WHERE id = 1"));
  D.AddField(QStringLiteral("id"), ftInteger)->SetReadOnly(true);
  D.AddField(QStringLiteral("name"), ftString, 40);
  D.SetUpdateTable(QStringLiteral("t"), QStringLiteral("id"));
  D.Open();
  D.Edit();
  D.FieldByName(QStringLiteral("name"))->SetAsString(QStringLiteral("набрано"));
  WaitForStandby(*C);

  Fail();
  try {
    D.Post();
    FAIL() << "saved on a stopped server";
  } catch (const EDatabaseLost& E) {
    EXPECT_EQ(E.Message(), EDatabaseLost::Text());
  }
  EXPECT_EQ(D.State(), dsEdit) << "what was typed is kept";
  EXPECT_EQ(D.FieldByName(QStringLiteral("name"))->AsString(), QStringLiteral("набрано"));

  ASSERT_NO_THROW(D.Post());
  EXPECT_EQ(Port(*C), Second);
  QSqlQuery Q = C->Execute(QStringLiteral("SELECT name, pg_is_in_recovery() FROM t WHERE id = 1"));
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(0).toString(), QStringLiteral("набрано"));
  EXPECT_FALSE(Q.value(1).toBool());
}

TEST_F(Standby, AReaderOfRowsAlsoFailsOnceAndThenReachesTheNewPrimary) {
  auto C = Connect(QStringLiteral("127.0.0.1:%1,127.0.0.1:%2").arg(Primary).arg(Second));
  C->Execute(QStringLiteral("CREATE TABLE r AS SELECT g AS n FROM generate_series(1, 10) g"));
  WaitForStandby(*C);
  Fail();
  const QString Sql = QStringLiteral("SELECT n FROM r ORDER BY n");
  EXPECT_THROW(C->BackEnd().OpenReader(*C, Sql, {}, rmStream), EDatabaseLost);
  auto Rows = C->BackEnd().OpenReader(*C, Sql, {}, rmStream);
  int Count = 0;
  while (Rows->Next())
    ++Count;
  EXPECT_EQ(Count, 10);
  Rows.reset();
  EXPECT_EQ(Port(*C), Second);
}
