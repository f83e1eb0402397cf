// A register moved between engines with vxdb --copy-from: from the embedded
// file to a server and back, whole (every table's rows and sums alike), with
// the keys given so far, the history, deleted objects and sealed passwords;
// refused into a register that holds anything; all or nothing.
#include "DemoData.h"
#include "Exceptions.h"
#include "RegisterCopy.h"
#include "RegisterTest.h"
#include "Schema.h"
#include "SearchIndexes.h"
#include "SecretKey.h"
#include "Secrets.h"
#include "ServerProcs.h"
#include "VxdbRun.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The first column of the first row. Without a row it is an invalid QVariant, which reads as 0 or
// an empty string, so a missing row shows up as a failed comparison and not as a crash.
QVariant First(TConnection& C, const QString& Sql, const QVariantList& Binds = {}) {
  QSqlQuery Q = C.Execute(Sql, Binds);
  return Q.next() ? Q.value(0) : QVariant();
}

// Each test starts from its own embedded register, filled with the demo data, a sealed password
// and one deleted department. The servers and files it is copied to are made by the tests
// themselves.
class CopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Without a server a developer's run skips these tests, while a CI run fails, so that the
    // suite can't pass there by never running. Both macros return from SetUp, and the test body is
    // not run after either.
    if (!TTestDatabase::PostgresAvailable()) {
      if (qEnvironmentVariable("CI") == u"true") FAIL() << "CI=true but no PostgreSQL server";
      GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
    }
    RegisterServerProcedures();
    Source = std::make_unique<TScratchDatabase>(engSQLite, &RegisterTemplate());
    TConnection& S = *Source->Connection();
    Key = Dir.filePath(QStringLiteral("Vantorix.key"));
    // The key is opened before the demo data goes in, because the passwords written by Fill are
    // expected to be sealed. The same path is given to ExpectWorkingRegister, which must open them
    // again from the copy.
    ASSERT_TRUE(SecretKey::Open(S, Key, true).Loaded);
    DemoData::Fill(S);
    // A deleted department: kept in Trash, and its key never given again.
    Deleted = TRegisterBuilder(S).Department(QStringLiteral("Архив"));
    // Added after all the demo departments and removed at once, so that only the trash and the
    // counter of keys still know of it. A copy that carried the live rows alone would lose both.
    S.Execute(QStringLiteral(R"(DELETE FROM "Department" WHERE "IdDepartment" = ?)"), {Deleted});
  }

  // A pointer, because the database is made only once SetUp knows that the test will run.
  std::unique_ptr<TScratchDatabase> Source;
  // Holds the key and the files the tests write, and removes them with the fixture.
  QTemporaryDir Dir;
  QString Key;
  int Deleted = 0;
};

// Compares two registers table by table. The lists are matched by position, so both must name the
// same tables in the same order.
void ExpectSameSums(TConnection& A, TConnection& B) {
  const QList<RegisterCopy::TTableSum> SA = RegisterCopy::Sums(A), SB = RegisterCopy::Sums(B);
  // Must be fatal, as the loop indexes both lists by the size of the first. It leaves only this
  // function: the calling test goes on.
  ASSERT_EQ(SA.size(), SB.size());
  for (int I = 0; I < SA.size(); ++I) {
    EXPECT_EQ(SA[I].Table, SB[I].Table);
    // Rows are compared apart from the digest, so a failure tells missing rows from altered ones.
    EXPECT_EQ(SA[I].Rows, SB[I].Rows) << SA[I].Table.toStdString();
    EXPECT_EQ(SA[I].Digest, SB[I].Digest) << SA[I].Table.toStdString();
  }
}

// The copy is a register that works: search through its text index, history
// of a change, the next key after every key given, passwords that open.
void ExpectWorkingRegister(TConnection& C, int Deleted, const QString& Key) {
  // Secrets::Open below gets only the sealed text and no key, so the key has to be loaded first.
  const SecretKey::TOpened Opened = SecretKey::Open(C, Key, false);
  EXPECT_TRUE(Opened.Loaded) << Opened.Problem.toStdString();
  const QString Sealed =
      First(C, QStringLiteral(R"(SELECT "Pass" FROM "User" WHERE "Pass" IS NOT NULL)")).toString();
  EXPECT_TRUE(Secrets::IsSealed(Sealed));
  EXPECT_FALSE(Secrets::Open(Sealed).isEmpty());

  // Counted before the insert, because the copied log already has entries. One new department must
  // add exactly one: a copy whose log is not kept up would stay at Before.
  const int Before = First(C, QStringLiteral(R"(SELECT COUNT(*) FROM "ChangeLog")")).toInt();
  const int Added = TRegisterBuilder(C).Department(QStringLiteral("Новый отдел"));
  // Had the copy derived the next key from the live rows, the deleted department's key could be
  // given again. If the live keys ended at 16 and the deleted one was 17, the next must be at
  // least 18.
  EXPECT_GT(Added, Deleted) << "a deleted object's key is its own";
  EXPECT_EQ(First(C, QStringLiteral(R"(SELECT COUNT(*) FROM "ChangeLog")")).toInt(), Before + 1);
  // "TrsKey" is compared as text, hence the number turned into a string. One row means that the
  // trash came along with the copy.
  EXPECT_EQ(First(C, QStringLiteral(R"(SELECT COUNT(*) FROM "Trash" WHERE "TrsKey" = ?)"),
                  {QString::number(Deleted)})
                .toInt(),
            1);
  const TTextIndex& Index = SearchIndexes().Departments;
  // The match is a piece of SQL with its own binds, written for the alias "d", which the query
  // below must use too. The text is in lower case and stops inside a word, yet must find «Новый
  // отдел».
  const TBoundSql Match =
      C.BackEnd().TextMatch(C, Index, QStringLiteral("d"), QStringLiteral("новый отд"));
  EXPECT_EQ(First(C, QStringLiteral(R"(SELECT COUNT(*) FROM "Department" d WHERE )") + Match.Sql,
                  Match.Binds)
                .toInt(),
            1)
      << "the text index holds the copied rows and the new one";
}

} // namespace

TEST_F(CopyTest, TheEmbeddedRegisterGoesToAServerAndBackWhole) {
  TScratchDatabase Server(engPostgreSQL);
  // The way out names the engine, the server and the database of the target. ASSERT follows, since
  // nothing later makes sense without this copy.
  const TVxdbRun There =
      Vxdb({QStringLiteral("--copy-from"), QStringLiteral("sqlite:") + Source->DataSource(),
            QStringLiteral("--engine"), QStringLiteral("postgres"), QStringLiteral("--data-source"),
            Server.DataSource(), QStringLiteral("--database"), Server.DatabaseName()});
  ASSERT_EQ(There.ExitCode, 0) << There.Errors.toStdString();
  EXPECT_TRUE(There.Output.contains(QStringLiteral("Копия совпадает с источником.")))
      << There.Output.toStdString();
  EXPECT_TRUE(There.Output.contains(QStringLiteral("DeviceUnit: ")));

  const QString Back = Dir.filePath(QStringLiteral("back.db"));
  // The way back packs server and database into the source and gives no engine for the target. The
  // file is then opened as SQLite below.
  const TVxdbRun Home =
      Vxdb({QStringLiteral("--copy-from"),
            QStringLiteral("postgres:%1:%2").arg(Server.DataSource(), Server.DatabaseName()),
            QStringLiteral("--data-source"), Back});
  ASSERT_EQ(Home.ExitCode, 0) << Home.Errors.toStdString();

  TConnection Returned;
  Returned.SetEngine(engSQLite);
  Returned.SetDataSource(Back);
  Returned.Open();
  // The sums come before ExpectWorkingRegister, which adds a department to each register and so
  // changes its sums. In the other order the registers would differ even after a perfect copy.
  ExpectSameSums(*Source->Connection(), *Server.Connection());
  ExpectSameSums(*Source->Connection(), Returned);
  ExpectWorkingRegister(*Server.Connection(), Deleted, Key);
  ExpectWorkingRegister(Returned, Deleted, Key);
}

// Each case is a run of the tool that must end with its own exit code and message. The busy target
// is compared before and after all of them.
TEST_F(CopyTest, WhatCannotBeCopiedIsRefusedAndNothingChanges) {
  TScratchDatabase Busy(engSQLite, &RegisterTemplate());
  // One department is enough to make the target hold something, so the copy into it must be
  // refused.
  TRegisterBuilder(*Busy.Connection()).Department(QStringLiteral("Своё"));
  // Made without the template, so it is a database that exists but has no register in it.
  TScratchDatabase EmptyServer(engPostgreSQL);
  const QString Missing = Dir.filePath(QStringLiteral("нет.db"));
  const QString Target = Dir.filePath(QStringLiteral("target.db"));
  const struct {
    QString From;
    QString To;
    // 1 when the source or the target turns out unfit, 2 when the source is not given in a usable
    // form. An unknown prefix such as "mysql:" also ends with 2, reported as a settings file that
    // isn't there.
    int Exit;
    QString Said;
  } Cases[] = {
      {QStringLiteral("sqlite:") + Source->DataSource(), Busy.DataSource(), 1,
       QStringLiteral("не пуста")},
      {QStringLiteral("sqlite:") + Missing, Target, 1, QStringLiteral("не найден")},
      {QStringLiteral("postgres:%1:%2").arg(EmptyServer.DataSource(), EmptyServer.DatabaseName()),
       Target, 1, QStringLiteral("нет реестра")},
      {QStringLiteral("postgres:"), Target, 2, QStringLiteral("Не указан источник")},
      {QStringLiteral("mysql:db"), Target, 2, QStringLiteral("Нет файла настроек")},
  };
  const QList<RegisterCopy::TTableSum> BusyBefore = RegisterCopy::Sums(*Busy.Connection());
  for (const auto& C : Cases) {
    const TVxdbRun R =
        Vxdb({QStringLiteral("--copy-from"), C.From, QStringLiteral("--data-source"), C.To});
    EXPECT_EQ(R.ExitCode, C.Exit) << C.From.toStdString() << ": " << R.Errors.toStdString();
    EXPECT_TRUE(R.Errors.contains(C.Said)) << R.Errors.toStdString();
  }
  // SQLite by default creates a database file when it opens a missing path, so a source that was
  // merely tried would leave an empty file behind.
  EXPECT_FALSE(QFile::exists(Missing)) << "a copy makes no source";
  const QList<RegisterCopy::TTableSum> BusyAfter = RegisterCopy::Sums(*Busy.Connection());
  ASSERT_EQ(BusyBefore.size(), BusyAfter.size());
  for (int I = 0; I < BusyBefore.size(); ++I)
    EXPECT_EQ(BusyBefore[I].Digest, BusyAfter[I].Digest) << BusyBefore[I].Table.toStdString();
}

// A row the server's column refuses stops the copy (a file written by
// another tool, past the register's own checks); the target keeps none of
// what went before it.
TEST_F(CopyTest, ACopyThatFailsLeavesTheTargetEmpty) {
  // Lets the name below past the checks of the SQLite file. It holds for this connection, so the
  // later update that mends the row runs under it as well.
  Source->Connection()->Execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"));
  // 150 characters, more than the server's column takes. No department is added in between, so the
  // same subquery finds this row again when it is mended.
  Source->Connection()->Execute(
      QStringLiteral(R"(UPDATE "Department" SET "DprtName" = ? WHERE "IdDepartment" =
          (SELECT MAX("IdDepartment") FROM "Department"))"),
      {QString(150, QChar(u'Я'))});
  TScratchDatabase Server(engPostgreSQL);
  // Caught by hand because the message matters: it must name the table and say that the target was
  // left empty. FAIL returns and does not throw, so the catch can't swallow it.
  try {
    RegisterCopy::Copy(*Source->Connection(), *Server.Connection());
    FAIL() << "the copy went through";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("«Department»"))) << E.Message().toStdString();
    EXPECT_TRUE(E.Message().contains(QStringLiteral("оставлена пустой")));
  }
  TConnection& S = *Server.Connection();
  // Every table the target has is looked at but the three named here. A list written by hand would
  // miss tables added later.
  for (const QString& Table : S.BackEnd().Tables(S))
    if (Table != u"SchemaVersion" && Table != u"DocKind" && Table != u"UserInstallDefault") {
      // A single row is enough to fail. The name is quoted because PostgreSQL folds unquoted names
      // to lower case.
      EXPECT_FALSE(
          S.Execute(QStringLiteral("SELECT 1 FROM %1").arg(S.BackEnd().QuoteName(Table))).next())
          << Table.toStdString();
    }
  // And once the row is mended, the same target takes the copy.
  Source->Connection()->Execute(
      QStringLiteral(R"(UPDATE "Department" SET "DprtName" = 'Отдел' WHERE "IdDepartment" =
          (SELECT MAX("IdDepartment") FROM "Department"))"));
  // The refused copy must leave nothing that stands in the way of a second one into the same
  // database.
  RegisterCopy::Copy(*Source->Connection(), S);
  EXPECT_TRUE(RegisterCopy::Compare(*Source->Connection(), S).Differing().isEmpty());
}
