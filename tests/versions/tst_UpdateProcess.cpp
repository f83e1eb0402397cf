// The updater and the uploader as the processes they are: the updater killed
// at each of its steps on the file system leaves a runnable program, and a
// program a hundred megabytes large is stored and fetched in little memory.
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"
#include "RegisterTest.h"
#include "TestProgram.h"
#include "VersionSettings.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct TExit {
  bool Finished = false; // within the time allowed
  bool Killed = false;   // ended by a signal
  int Code = -1;
  long PeakKb = 0; // the process's peak resident memory
};

// Runs a program to its end; its own peak memory comes with its status. A
// real fork, not a spawn that borrows this process's memory: the child's
// peak would start from this process's.
TExit RunProcess(const QStringList& Command, const QString& Folder) {
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  Env.insert(QStringLiteral("VANTORIX_AUTOANSWER"), QStringLiteral("1"));
  // LeakSanitizer cannot stop a traced process's threads to look for leaks;
  // a sanitized build under strace checks the rest.
  if (Command.value(0).endsWith(QStringLiteral("strace")))
    Env.insert(QStringLiteral("ASAN_OPTIONS"),
               Env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
  QList<QByteArray> Args, Vars;
  for (const QString& A : Command)
    Args << QFile::encodeName(A);
  for (const QString& V : Env.toStringList())
    Vars << V.toUtf8();
  std::vector<char*> Argv, Envp;
  for (QByteArray& A : Args)
    Argv.push_back(A.data());
  Argv.push_back(nullptr);
  for (QByteArray& V : Vars)
    Envp.push_back(V.data());
  Envp.push_back(nullptr);
  const QByteArray Dir = QFile::encodeName(Folder);
  TExit R;
  const pid_t Pid = ::fork();
  if (Pid < 0) return R;
  if (Pid == 0) {
    if (::chdir(Dir.constData()) == 0) ::execvpe(Argv[0], Argv.data(), Envp.data());
    ::_exit(127);
  }
  const QDeadlineTimer Deadline(90000);
  int Status = 0;
  rusage Usage{};
  while (wait4(Pid, &Status, WNOHANG, &Usage) == 0) {
    if (Deadline.hasExpired()) {
      ::kill(Pid, SIGKILL);
      wait4(Pid, &Status, 0, &Usage);
      return R;
    }
    QThread::msleep(20);
  }
  R.Finished = true;
  R.Killed = WIFSIGNALED(Status) || (WIFEXITED(Status) && WEXITSTATUS(Status) == 128 + SIGKILL);
  R.Code = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
  R.PeakKb = Usage.ru_maxrss;
  return R;
}

// The SHA-256 of a file, read piece by piece.
QByteArray Digest(const QString& Path) {
  QFile F(Path);
  QCryptographicHash H(QCryptographicHash::Sha256);
  if (!F.open(QIODevice::ReadOnly) || !H.addData(&F)) return QByteArray();
  return H.result();
}

QByteArray Read(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("(none)");
}

void Write(const QString& Path, const QByteArray& Bytes, bool Executable = false) {
  QFile F(Path);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(F.write(Bytes), Bytes.size());
  if (Executable) F.setPermissions(F.permissions() | QFileDevice::ExeOwner);
}

class UpdateProcess : public TRegisterTest {
protected:
  void SetUp() override {
    TRegisterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Key = GeneratePrivateKey();
    Updater = Folder.filePath(QStringLiteral("update"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VX_UPDATE_FILE), Updater));
    WriteVersionSettings(Folder.path(), *Database, Key);
  }
  QString Path(const char* Name) const { return Folder.filePath(QLatin1String(Name)); }
  void Store(const QString& VersionText, const QByteArray& Program) {
    const QString Version = FormatVersionKey(VersionText);
    Add("VXProgramm", "ID", {"Version", "Programm", "Signature"},
        {Version, Program, SignProgram(TProgramStamp::Of(Version, Program), Key)});
  }

  QTemporaryDir Folder;
  QString Updater;
  QByteArray Key;
};
VX_INSTANTIATE_ENGINES(UpdateProcess);

// Killed at each of its steps on the files of the program, one system call
// at a time (strace stops the process at the call's start): the folder
// always holds an executable program, the old one or the new one, and the
// next run puts the new one in place.
TEST_P(UpdateProcess, KilledAtAnyStepItLeavesARunnableProgram) {
  const QString Strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
  if (Strace.isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "strace is missing";
    GTEST_SKIP() << "strace is not installed";
  }
  const QByteArray Old = TestProgram(QStringLiteral("1.0.0.1"), QByteArray(300000, 'o'));
  const QByteArray New = TestProgram(QStringLiteral("2.0.0.1"), QByteArray(3 << 20, 'n'));
  Store(QStringLiteral("2.0.0.1"), New);
  QStringList Watched;
  for (const char* Name :
       {"Vantorix", "Vantorix.bak", "Vantorix.new", "Vantorix.new.part", "Vantorix.bak.tmp"})
    Watched << QStringLiteral("-P") << Path(Name);
  int Kills = 0;
  for (const char* Call : {"openat", "write", "fsync", "fchmodat", "chmod", "fchmod", "unlink",
                           "unlinkat", "link", "linkat", "rename", "renameat", "renameat2"}) {
    const QString Syscall = QString::fromLatin1(Call);
    for (int N = 1;; ++N) {
      ASSERT_LT(N, 40) << Call << " never reached the run's end";
      for (const char* Name : {"Vantorix.bak", "Vantorix.new", "Vantorix.new.part"})
        QFile::remove(Path(Name));
      Write(Path("Vantorix"), Old, true);
      const TExit Cut = RunProcess(
          QStringList{Strace, QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                      QStringLiteral("/dev/null"), QStringLiteral("-e"),
                      QStringLiteral("trace=") + Syscall, QStringLiteral("-e"),
                      QStringLiteral("inject=%1:signal=KILL:when=%2").arg(Syscall).arg(N)} +
              Watched + QStringList{Updater},
          Folder.path());
      ASSERT_TRUE(Cut.Finished) << Call << " #" << N;
      if (!Cut.Killed) {
        EXPECT_EQ(Cut.Code, 0) << Call << ": a run not killed succeeds";
        EXPECT_EQ(Read(Path("Vantorix")), New) << Call;
        break;
      }
      ++Kills;
      const QFileInfo Program(Path("Vantorix"));
      ASSERT_TRUE(Program.exists()) << "killed at " << Call << " #" << N;
      EXPECT_TRUE(Program.isExecutable()) << Call << " #" << N;
      const QByteArray Now = Read(Path("Vantorix"));
      EXPECT_TRUE(Now == Old || Now == New) << Call << " #" << N << ": a whole program";
      const TExit Next = RunProcess({Updater}, Folder.path());
      ASSERT_TRUE(Next.Finished) << "the run after " << Call << " #" << N << " ended";
      EXPECT_EQ(Next.Code, 0) << Call << " #" << N;
      EXPECT_EQ(Read(Path("Vantorix")), New) << "after " << Call << " #" << N;
    }
  }
  EXPECT_GE(Kills, 10) << "the steps were reached";
}

// A program of a hundred megabytes stored by the uploader and fetched by
// the updater: neither holds it whole, let alone in several copies.
TEST_P(UpdateProcess, ALargeProgramIsStoredAndFetchedInLittleMemory) {
  // Written piece by piece: this process never holds it either, so that
  // the programs' peaks are theirs alone.
  const QString Program = Path("new/Vantorix");
  QDir().mkpath(QFileInfo(Program).path());
  Write(Program, TestProgram(QStringLiteral("3.0.0.1"), QByteArray()));
  {
    QFile F(Program);
    ASSERT_TRUE(F.open(QIODevice::Append));
    QByteArray Piece(1 << 20, Qt::Uninitialized);
    for (quint32 I = 0, X = 1; I < 100; ++I) {
      for (char& C : Piece)
        C = char((X = X * 1664525u + 1013904223u) >> 24); // incompressible
      ASSERT_EQ(F.write(Piece), Piece.size());
    }
  }
  const qint64 Size = QFileInfo(Program).size();
  Write(Path("notes.txt"), "Большая версия");
  const QString KeyFile = Path("admin.pem");
  Write(KeyFile, Key);
  QFile::setPermissions(KeyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  const TExit Stored = RunProcess(
      {QStringLiteral(VX_STORE_PROBE_FILE),
       GetParam() == engSQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"),
       Database->DataSource(), GetParam() == engSQLite ? QString() : Database->DatabaseName(),
       Program, Path("notes.txt"), KeyFile},
      Folder.path());
  ASSERT_TRUE(Stored.Finished);
  ASSERT_EQ(Stored.Code, 0) << "stored and signed";
  Write(Path("Vantorix"), TestProgram(QStringLiteral("1.0.0.1")), true);
  const TExit Fetched = RunProcess({Updater}, Folder.path());
  ASSERT_TRUE(Fetched.Finished);
  ASSERT_EQ(Fetched.Code, 0);
  EXPECT_EQ(Digest(Path("Vantorix")), Digest(Program)) << "the program as stored";
  const double Limit = 2.5 * double(Size) / 1024;
  std::printf("peak resident memory for a program of %lld KiB: load %ld KiB (%.2f of it), "
              "update %ld KiB (%.2f)\n",
              qlonglong(Size / 1024), Stored.PeakKb, double(Stored.PeakKb) * 1024.0 / double(Size),
              Fetched.PeakKb, double(Fetched.PeakKb) * 1024.0 / double(Size));
  EXPECT_LE(double(Stored.PeakKb), Limit) << "load";
  EXPECT_LE(double(Fetched.PeakKb), Limit) << "update";
}

} // namespace
