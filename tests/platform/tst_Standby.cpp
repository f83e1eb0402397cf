// A primary and its streaming standby, both started by the test on the
// loopback: a data source that names both reaches the one that accepts
// writes; when the primary stops and the standby is promoted, the next
// action fails with one message, the program goes on, and the action after
// it reaches the new primary. An edit whose save failed so keeps what was
// typed and is saved again.
#include "DataSet.h"
#include "Exceptions.h"
#include "Field.h"
#include "QtPrinters.h"
#include "StandbyPair.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

using Standby = TStandbyPair;

} // namespace

TEST_F(Standby, AfterTheStandbyTakesOverTheNextActionReachesItAndATypedEditIsSavedAgain) {
  // The standby first: the connection goes on to the server that accepts writes.
  auto C = Connect(BothServers(true));
  EXPECT_EQ(ServerPort(*C), Primary);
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
  EXPECT_EQ(ServerPort(*C), Second);
  QSqlQuery Q = C->Execute(QStringLiteral("SELECT name, pg_is_in_recovery() FROM t WHERE id = 1"));
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(0).toString(), QStringLiteral("набрано"));
  EXPECT_FALSE(Q.value(1).toBool());
}

TEST_F(Standby, AReaderOfRowsAlsoFailsOnceAndThenReachesTheNewPrimary) {
  auto C = Connect(BothServers());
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
  EXPECT_EQ(ServerPort(*C), Second);
}
