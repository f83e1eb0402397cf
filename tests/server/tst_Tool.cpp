// The database tool vxdb as an administrator runs it: bad options refused
// before anything is made, a read-only file refused, and on PostgreSQL a
// missing database created so that search folds Cyrillic.
#include "Connection.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

// An ExitCode of -1 means vxdb did not end by itself: it failed to start, ran past the limit or
// crashed. The tests expect 0, 1 or 2, so such a run cannot pass for a refusal.
struct TToolRun {
  int ExitCode = -1;
  QString Errors;
};

// Runs vxdb; as root, under the unprivileged "nobody" when AsNobody, since
// root may write any file. Nobody runs a copy in Folder, which it can reach
// wherever the build lies.
TToolRun RunTool(const QStringList& Arguments, const QString& Folder = QString()) {
  QProcess P;
  QString Program = QStringLiteral(VX_TOOL_FILE);
  QStringList Args = Arguments;
  // Without a Folder, or when the tests run as an ordinary user, vxdb starts directly, since file
  // permissions bind such a user anyway.
  if (!Folder.isEmpty() && getuid() == 0) {
    const QString Copy = Folder + QStringLiteral("/vxdb");
    QFile::copy(Program, Copy);
    Program = Copy;
    // Args must take Program while it still names the copy: setpriv runs the first word after its
    // own options. The supplementary groups are cleared because root's groups could still grant
    // access after the ids change.
    Args = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), Program} +
           Args;
    Program = QStringLiteral("setpriv");
  }
  P.start(Program, Args);
  // A failed start ends here as well as the two minutes running out; the empty result carries -1
  // and no text.
  if (!P.waitForFinished(120000)) return {};
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
          QString::fromUtf8(P.readAllStandardError())};
}

// Every password of the cards is sealed, and there are some.
void ExpectNoClearPassword(TConnection& C) {
  // In each column the filled passwords must be as many as those beginning with "vx1:". Where none
  // is filled, SUM is NULL and reads as 0, and 0 equals 0, so MailPass and SkypePass may stand
  // empty.
  for (const char* Column : {"Pass", "MailPass", "SkypePass"}) {
    QSqlQuery Q = C.Execute(QStringLiteral(R"(SELECT COUNT(*), SUM(CASE WHEN "%1" LIKE 'vx1:%%'
        THEN 1 ELSE 0 END) FROM "User" WHERE "%1" IS NOT NULL AND "%1" <> '')")
                                .arg(QLatin1String(Column)));
    ASSERT_TRUE(Q.next());
    EXPECT_EQ(Q.value(0).toInt(), Q.value(1).toInt()) << Column << " in the clear";
    // The comparison above also holds for a table without passwords, so Pass must have at least
    // one.
    if (qstrcmp(Column, "Pass") == 0) {
      EXPECT_GT(Q.value(0).toInt(), 0);
    }
  }
}

} // namespace

// Exit code 2 marks refused options, against 1 for the read-only file in the next test. Said is
// the piece of the message that names the offending option or value.
TEST(Tool, UnknownEnginesAndScalesAreRefusedBeforeAnythingIsMade) {
  QTemporaryDir Dir;
  const QString Target = Dir.filePath(QStringLiteral("db"));
  struct {
    QStringList Arguments;
    QString Said;
  } Cases[] = {
      {{QStringLiteral("--engine"), QStringLiteral("mysql")}, QStringLiteral("mysql")},
      {{QStringLiteral("--frobnicate")}, QStringLiteral("frobnicate")},
      {{QStringLiteral("--scale"), QStringLiteral("10,x")}, QStringLiteral("--scale")},
      {{QStringLiteral("--scale"), QStringLiteral("1,2,3,4,5")}, QStringLiteral("--scale")},
      {{QStringLiteral("--scale"), QStringLiteral("-1")}, QStringLiteral("--scale")},
      {{QStringLiteral("--purge"), QStringLiteral("--keep-days"), QStringLiteral("0")},
       QStringLiteral("«0»")},
      {{QStringLiteral("--keep-days"), QStringLiteral("много")}, QStringLiteral("«много»")},
  };
  for (const auto& C : Cases) {
    const TToolRun R = RunTool(C.Arguments + QStringList{QStringLiteral("--data-source"), Target});
    EXPECT_EQ(R.ExitCode, 2) << R.Errors.toStdString();
    EXPECT_TRUE(R.Errors.contains(C.Said)) << R.Errors.toStdString();
    EXPECT_FALSE(QFile::exists(Target)) << "nothing made";
  }
}

TEST(Tool, AReadOnlyDatabaseFileIsRefused) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("Vantorix.db"));
  ASSERT_EQ(RunTool({QStringLiteral("--data-source"), File}).ExitCode, 0);
  // QTemporaryDir opens its folder to the owner alone; "nobody" must be able to enter it to reach
  // the copy of vxdb and the database.
  QFile::setPermissions(Dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                        QFile::ExeGroup);
  // Reading stays allowed to everybody, so the refusal comes from the missing write permission and
  // not from a file that cannot be opened.
  QFile::setPermissions(File, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
  const TToolRun R = RunTool({QStringLiteral("--data-source"), File}, Dir.path());
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_TRUE(R.Errors.contains(QStringLiteral("только для чтения"))) << R.Errors.toStdString();
}

TEST(Tool, MakesAPostgresDatabaseThatFoldsCyrillic) {
  if (!TTestDatabase::PostgresAvailable()) {
    // On CI a missing server fails the test, so that PostgreSQL cannot drop out of the checks
    // unnoticed; elsewhere the test is skipped.
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "CI=true but no PostgreSQL server";
    GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
  }
  // The process id keeps test runs going on at the same time on one server from sharing a
  // database.
  const QString Name = QStringLiteral("vx_tool_%1").arg(QCoreApplication::applicationPid());
  const QStringList Args{QStringLiteral("--engine"),      QStringLiteral("postgres"),
                         QStringLiteral("--data-source"), TTestDatabase::PostgresDataSource(),
                         QStringLiteral("--database"),    Name,
                         QStringLiteral("--demo")};
  // The demo's passwords are sealed with the installation's key, which a
  // server's register must be given.
  const TToolRun Keyless = RunTool(Args);
  EXPECT_EQ(Keyless.ExitCode, 2);
  EXPECT_TRUE(Keyless.Errors.contains(QStringLiteral("--key-file"))) << Keyless.Errors.toStdString();
  // The folder is empty, so the key file named below does not exist when the second run starts,
  // and that run must still succeed.
  QTemporaryDir Keys;
  const TToolRun R =
      RunTool(Args + QStringList{QStringLiteral("--key-file"), Keys.filePath(QStringLiteral("vx.key"))});
  EXPECT_EQ(R.ExitCode, 0) << R.Errors.toStdString();
  auto C = TTestDatabase::PostgresConnection(Name);
  ASSERT_NO_THROW(C->Open());
  QSqlQuery Q = C->Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "Department")"));
  ASSERT_TRUE(Q.next());
  EXPECT_GT(Q.value(0).toInt(), 0) << "the demo organisation";
  ExpectNoClearPassword(*C);
  C->Close();
  // PostgreSQL does not drop the database a session is connected to, so the drop goes through
  // "postgres"; FORCE ends sessions still open on the test's database.
  auto Server = TTestDatabase::PostgresConnection(QStringLiteral("postgres"));
  Server->Open();
  Server->Execute(QStringLiteral(R"(DROP DATABASE "%1" WITH (FORCE))").arg(Name));
}

TEST(Tool, TheDemoSealsItsPasswordsWithTheRegistersKey) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("demo.db"));
  const TToolRun R = RunTool({QStringLiteral("--data-source"), File, QStringLiteral("--demo")});
  ASSERT_EQ(R.ExitCode, 0) << R.Errors.toStdString();
  const QString Key = File + QStringLiteral(".key");
  ASSERT_TRUE(QFile::exists(Key)) << "the embedded database's own key, as the program makes it";
  // In Qt's permission flags the last two hex digits are the group's and the others' rights. A
  // file its owner alone reads and writes gives 0x6600 & 0x0077 = 0; one readable by everybody
  // gives 0x6644 & 0x0077 = 0x0044 and fails.
  EXPECT_EQ(QFile::permissions(Key) & 0x0077, 0);
  TConnection C;
  C.SetEngine(engSQLite);
  C.SetDataSource(File);
  C.Open();
  ExpectNoClearPassword(C);
}

TEST(Tool, NeedsNoWidgets) {
  // The database side is built on the data library alone: a server-side
  // tool must start where no graphical libraries are installed.
  QProcess P;
  P.start(QStringLiteral("ldd"), {QStringLiteral(VX_TOOL_FILE)});
  ASSERT_TRUE(P.waitForFinished(60000));
  const QString Libraries = QString::fromUtf8(P.readAllStandardOutput());
  // Checked first, because empty output from ldd would satisfy both checks below.
  ASSERT_TRUE(Libraries.contains(QStringLiteral("libQt6Sql"))) << Libraries.toStdString();
  EXPECT_FALSE(Libraries.contains(QStringLiteral("libQt6Widgets"))) << Libraries.toStdString();
  EXPECT_FALSE(Libraries.contains(QStringLiteral("libQt6Gui"))) << Libraries.toStdString();
}

// The purge removes the history's entries past their keeping, and says how many.
TEST(Tool, PurgesTheHistoryPastItsKeeping) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("v.db"));
  ASSERT_EQ(RunTool({QStringLiteral("--data-source"), File, QStringLiteral("--demo")}).ExitCode, 0);
  int Before = 0;
  {
    TConnection C;
    C.SetDataSource(File);
    C.Open();
    QSqlQuery Q = C.Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "ChangeLog")"));
    ASSERT_TRUE(Q.next());
    Before = Q.value(0).toInt();
    // Ten entries are aged below, and some must be left to show that the purge spares them.
    ASSERT_GT(Before, 10);
    // 31 days is one day past the 30 given to --keep-days. The first ten keys are aged, which
    // gives the 10 in the message and in the final count.
    C.Execute(QStringLiteral(R"(UPDATE "ChangeLog" SET "ChgTime" = ? WHERE "IdChange" <= 10)"),
              {QDateTime::currentDateTime().addDays(-31)});
  }
  // RunTool keeps standard error alone, while the purge reports on standard output, so the process
  // is run here by hand.
  QProcess P;
  P.start(QStringLiteral(VX_TOOL_FILE),
          {QStringLiteral("--data-source"), File, QStringLiteral("--purge"),
           QStringLiteral("--keep-days"), QStringLiteral("30")});
  ASSERT_TRUE(P.waitForFinished(120000));
  EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
  EXPECT_EQ(QString::fromUtf8(P.readAllStandardOutput()).trimmed(),
            QStringLiteral(
                "История изменений: удалено записей старше 30 дн.: 10; удалённых объектов: 0."));
  TConnection C;
  C.SetDataSource(File);
  C.Open();
  QSqlQuery Q = C.Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "ChangeLog")"));
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(0).toInt(), Before - 10);
}
