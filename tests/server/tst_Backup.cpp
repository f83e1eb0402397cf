// Copies of the embedded register as an administrator takes and returns them
// with vxdb, and as the program keeps them a day: taken while the register is
// in use, returned only once checked and only while nobody has it open, and
// a copy cut short by kill -9 harming neither the register nor older copies.
#include "Backup.h"
#include "Exceptions.h"
#include "RegisterTest.h"
#include "Schema.h"
#include "VxdbRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// Hashes the file's bytes, so equal digests mean unchanged content. A file that cannot be opened
// gives an empty array, which differs from the hash of an empty file.
QByteArray Digest(const QString& File) {
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash H(QCryptographicHash::Sha256);
  H.addData(&F);
  return H.result();
}

// Sorted by name, so that the tests can compare with lists written out in a fixed order.
QStringList Departments(TConnection& C) {
  QStringList R;
  QSqlQuery Q = C.Execute(QStringLiteral(R"(SELECT "DprtName" FROM "Department" ORDER BY 1)"));
  while (Q.next())
    R.append(Q.value(0).toString());
  return R;
}

// Opens a file through a connection of its own, apart from the fixture's. The caller owns it; used
// as a temporary, it is destroyed at the end of the statement. The file need not exist yet: the
// foreign database below is made this way.
std::unique_ptr<TConnection> OpenFile(const QString& File) {
  auto C = std::make_unique<TConnection>();
  C->SetEngine(engSQLite);
  C->SetDataSource(File);
  C->Open();
  return C;
}

// Each test gets its own register with one department and a temporary folder for copies. The
// register's path is held in File because vxdb runs as a separate process and has to be told which
// database to work on, and because the file is also hashed and listed while no connection is open.
class BackupTest : public ::testing::Test {
protected:
  void SetUp() override {
    Db = std::make_unique<TScratchDatabase>(engSQLite, &RegisterTemplate());
    TRegisterBuilder(*Db->Connection()).Department(QStringLiteral("Бухгалтерия"));
    File = Db->DataSource();
  }
  QStringList Source() const { return {QStringLiteral("--data-source"), File}; }
  // Lists the files a restore sets aside, told from the daily copies in the same folder by the
  // suffix of their names. A folder that does not exist gives an empty list, so the check for
  // "nothing kept" also holds before any copy was made.
  QStringList Kept() const {
    return QDir(Backup::Folder(File))
        .entryList({QStringLiteral("*-перед-восстановлением.sqlite")}, QDir::Files);
  }

  std::unique_ptr<TScratchDatabase> Db;
  QString File;
  QTemporaryDir Copies;
};

} // namespace

TEST_F(BackupTest, ACopyTakenInUseComesBackOnlyWhenNobodyHasTheRegisterOpen) {
  const QString Copy = Copies.filePath(QStringLiteral("копия.sqlite"));
  // The program has the register open (Db's connection) while the copy is taken.
  const TVxdbRun Taken = Vxdb(Source() + QStringList{QStringLiteral("--backup"), Copy});
  ASSERT_EQ(Taken.ExitCode, 0) << Taken.Errors.toStdString();
  EXPECT_TRUE(Taken.Output.contains(QStringLiteral("Резервная копия записана")));
  // Added after the copy was taken, so this department tells the two states apart: the register
  // has two names, the copy one.
  TRegisterBuilder(*Db->Connection()).Department(QStringLiteral("Склад"));

  // The fixture's connection is still open here, which is the reason for the refusal. Exit code 1
  // also tells a reported refusal from a crash or timeout, which TVxdbRun gives as -1.
  const TVxdbRun Refused = Vxdb(Source() + QStringList{QStringLiteral("--restore"), Copy});
  EXPECT_EQ(Refused.ExitCode, 1);
  EXPECT_TRUE(Refused.Errors.contains(QStringLiteral("открыта другой программой")))
      << Refused.Errors.toStdString();
  EXPECT_EQ(Departments(*Db->Connection()),
            (QStringList{QStringLiteral("Бухгалтерия"), QStringLiteral("Склад")}));
  EXPECT_TRUE(Kept().isEmpty());

  // Closing the last connection to the register is what lets the same command succeed. The
  // connection is opened again only after vxdb has ended, so that it reads the restored file.
  Db->Connection()->Close();
  const TVxdbRun Restored = Vxdb(Source() + QStringList{QStringLiteral("--restore"), Copy});
  ASSERT_EQ(Restored.ExitCode, 0) << Restored.Errors.toStdString();
  Db->Connection()->Open();
  EXPECT_EQ(Departments(*Db->Connection()), QStringList{QStringLiteral("Бухгалтерия")});
  // What the register held before is kept, whole.
  ASSERT_EQ(Kept().size(), 1);
  // The file set aside must hold both departments, the later one included: it is the register as
  // it stood just before the restore, not another copy of the backup.
  auto Before = OpenFile(QDir(Backup::Folder(File)).filePath(Kept().first()));
  EXPECT_EQ(Departments(*Before),
            (QStringList{QStringLiteral("Бухгалтерия"), QStringLiteral("Склад")}));
  // An empty string means that the check found no problem.
  EXPECT_EQ(Before->BackEnd().IntegrityProblem(*Before), QString());
}

TEST_F(BackupTest, ACopyThatIsNotAGoodRegisterIsRefusedAndNothingChanges) {
  const QString Good = Copies.filePath(QStringLiteral("good.sqlite"));
  // This good copy is the base for the damaged and the newer one, so each of them differs from an
  // acceptable file in one respect only.
  ASSERT_EQ(Vxdb(Source() + QStringList{QStringLiteral("--backup"), Good}).ExitCode, 0);
  // Damaged: the second half of its pages gone.
  const QString Cut = Copies.filePath(QStringLiteral("cut.sqlite"));
  QFile::copy(Good, Cut);
  // The start of the file, with the SQLite header, survives the cut, so looking at the header
  // alone would not reveal the damage.
  QFile(Cut).resize(QFileInfo(Good).size() / 2);
  // A database, but not a register.
  const QString Foreign = Copies.filePath(QStringLiteral("foreign.sqlite"));
  OpenFile(Foreign)->Execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));
  // A register of a newer program.
  const QString Newer = Copies.filePath(QStringLiteral("newer.sqlite"));
  QFile::copy(Good, Newer);
  OpenFile(Newer)->Execute(QStringLiteral(R"(INSERT INTO "SchemaVersion" ("Version") VALUES (?))"),
                           {Schema::LatestVersion() + 1});
  const QString Text = Copies.filePath(QStringLiteral("notes.txt"));
  {
    QFile F(Text);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // Plain text of 8192 bytes has no SQLite header, so this file is not a database at all, unlike
    // the cut one.
    F.write(QByteArray(8192, 'x'));
  }
  // With the register closed, a refusal cannot come from its being in use and must come from the
  // copy itself. The digest is taken after closing, so that the test's own connection does not
  // alter the file between the runs.
  Db->Connection()->Close();
  const QByteArray Before = Digest(File);
  // Each case pairs a file with a piece of the message expected for it, so a refusal for a wrong
  // reason fails too. The last case offers the register as its own copy.
  const struct {
    QString File;
    QString Said;
  } Cases[] = {
      {Copies.filePath(QStringLiteral("нет.sqlite")), QStringLiteral("не найден")},
      {Cut, QStringLiteral("не является исправной")},
      {Foreign, QStringLiteral("нет таблиц реестра")},
      {Newer, QStringLiteral("более новой версией")},
      {Text, QStringLiteral("не является исправной")},
      {File, QStringLiteral("сам файл базы данных")},
  };
  for (const auto& C : Cases) {
    const TVxdbRun R = Vxdb(Source() + QStringList{QStringLiteral("--restore"), C.File});
    EXPECT_EQ(R.ExitCode, 1) << C.File.toStdString();
    EXPECT_TRUE(R.Errors.contains(C.Said)) << R.Errors.toStdString();
    // Compared after each case, not once at the end, so a failure names the file that led to the
    // change.
    EXPECT_EQ(Digest(File), Before) << C.File.toStdString();
  }
  EXPECT_TRUE(Kept().isEmpty());
  // A refused restore must not leave its working file beside the register either.
  EXPECT_FALSE(QFile::exists(File + QStringLiteral(".restoring")));
}

TEST_F(BackupTest, OneCopyADayIsKeptForAWeek) {
  // The day is passed in, so nine days go by without waiting and the result does not depend on the
  // clock.
  const QDate First(2026, 12, 1);
  for (int Day = 0; Day < 9; ++Day) {
    const Backup::TDaily R = Backup::Daily(*Db->Connection(), First.addDays(Day));
    EXPECT_FALSE(R.Written.isEmpty());
    // Days 0 to 6 fill the week, 1 to 7 December. Day 7 writes 8 December and drops the 1st; day 8
    // writes the 9th and drops the 2nd. That leaves 3 to 9 December, seven files.
    EXPECT_EQ(R.Removed, Day < 7 ? 0 : 1);
  }
  // A second call for 9 December finds that day's copy and writes nothing, which shows as an empty
  // Written.
  EXPECT_TRUE(Backup::Daily(*Db->Connection(), First.addDays(8)).Written.isEmpty())
      << "the day's copy is there";
  // The names are dates written year first, so order by name is order by date: the first is the
  // oldest copy, the last the newest.
  const QStringList Left =
      QDir(Backup::Folder(File)).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  ASSERT_EQ(Left.size(), 7);
  EXPECT_EQ(Left.first(), QStringLiteral("2026-12-03.sqlite"));
  auto Copy = OpenFile(QDir(Backup::Folder(File)).filePath(Left.last()));
  EXPECT_EQ(Departments(*Copy), QStringList{QStringLiteral("Бухгалтерия")});
}

TEST_F(BackupTest, ACopyKilledMidwayHarmsNeitherTheRegisterNorTheCopyBefore) {
  // Ballast makes the copy many steps long. Each step reports on a pipe made
  // too small for all the reports, which nobody reads: the copy cannot end
  // before it is killed.
  Db->Connection()->Execute(QStringLiteral("CREATE TABLE Ballast (b BLOB)"));
  // 128 rows of 1048576 random bytes come to 128 MiB, far more than the 4 MiB the test waits for
  // before it kills the copy.
  Db->Connection()->Execute(
      QStringLiteral("INSERT INTO Ballast SELECT randomblob(1048576) FROM "
                     "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                     "WHERE i < 128) SELECT i FROM n)"));
  const QString Copy = Copies.filePath(QStringLiteral("копия.sqlite"));
  ASSERT_EQ(Vxdb(Source() + QStringList{QStringLiteral("--backup"), Copy}).ExitCode, 0);
  const QByteArray CopyBefore = Digest(Copy);
  // Added after the first copy, so the last check can tell that the final run wrote a new copy and
  // did not leave the old one in place.
  TRegisterBuilder(*Db->Connection()).Department(QStringLiteral("Склад"));

  QProcess P;
  // Runs in the child before vxdb starts, when standard output is already the pipe. Once 4096
  // bytes of reports lie unread, the next write blocks and the copy stands still.
  P.setChildProcessModifier([] { fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096); });
  P.start(QStringLiteral(VX_TOOL_FILE), Source() + QStringList{QStringLiteral("--backup"), Copy});
  ASSERT_TRUE(P.waitForStarted());
  // The copy grows under this name, so the size of this file shows its progress while the earlier
  // copy keeps its own name.
  const QString Part = Copy + QStringLiteral(".part");
  // Bounds the wait to two minutes. If the copy never gets that far, the loop ends and the size
  // check after it fails, instead of the test hanging.
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Not through the event loop, which would read the reports.
  while (QFileInfo(Part).size() < 4 * 1048576 && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(QFileInfo(Part).size(), 4 * 1048576) << "the copy was under way";
  // On Unix this is SIGKILL, which the process cannot catch, so it has no chance to tidy up.
  // QProcess reports such an end as CrashExit.
  P.kill();
  ASSERT_TRUE(P.waitForFinished());
  EXPECT_EQ(P.exitStatus(), QProcess::CrashExit);

  EXPECT_EQ(Digest(Copy), CopyBefore);
  EXPECT_EQ(Db->Connection()->BackEnd().IntegrityProblem(*Db->Connection()), QString());
  EXPECT_EQ(Departments(*Db->Connection()),
            (QStringList{QStringLiteral("Бухгалтерия"), QStringLiteral("Склад")}));
  // The next copy goes through, over what the killed one left.
  const TVxdbRun Again = Vxdb(Source() + QStringList{QStringLiteral("--backup"), Copy});
  ASSERT_EQ(Again.ExitCode, 0) << Again.Errors.toStdString();
  EXPECT_FALSE(QFile::exists(Part));
  EXPECT_EQ(Departments(*OpenFile(Copy)),
            (QStringList{QStringLiteral("Бухгалтерия"), QStringLiteral("Склад")}));
}

// The copy must be refused with an error that names pg_dump. FAIL sits inside the try because it
// is reached only when Write returns; it records the failure and leaves the test without throwing.
TEST(BackupServer, AServersRegisterIsLeftToTheServersTools) {
  if (!TTestDatabase::PostgresAvailable()) GTEST_SKIP() << "no PostgreSQL server configured";
  TScratchDatabase Db(engPostgreSQL);
  QTemporaryDir Dir;
  try {
    Backup::Write(*Db.Connection(), Dir.filePath(QStringLiteral("x")));
    FAIL() << "a server's database was copied";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("pg_dump"))) << E.Message().toStdString();
  }
}
