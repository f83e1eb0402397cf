// The program started as a process, with an unreachable database server.
// A failed start ends every process of the user named "Vantorix", so each
// run happens in a process-number space of its own: it sees and can end
// only what the test started there, never another test's program or a
// register open on the developer's desk.
#include "QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port on which nothing listens, held for as long as this lives:
// bound without listening, so a connection is refused and no other program
// can take the port in the meantime.
class TClosedPort {
public:
  TClosedPort() : FSocket(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Size = sizeof(A);
    if (FSocket >= 0 && bind(FSocket, reinterpret_cast<sockaddr*>(&A), sizeof(A)) == 0 &&
        getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &Size) == 0)
      FPort = ntohs(A.sin_port);
  }
  ~TClosedPort() {
    if (FSocket >= 0) close(FSocket);
  }
  TClosedPort(const TClosedPort&) = delete;
  TClosedPort& operator=(const TClosedPort&) = delete;
  int Port() const { return FPort; }

private:
  int FSocket;
  int FPort = 0;
};

// Whether a private process-number space can be made here (root, or
// unprivileged user namespaces).
QStringList IsolatedLaunch() {
  const QString Unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (Unshare.isEmpty()) return {};
  QStringList Base{Unshare};
  if (getuid() != 0) Base << QStringLiteral("--map-root-user");
  Base << QStringLiteral("--pid") << QStringLiteral("--fork") << QStringLiteral("--kill-child");
  // unshare mounts the private /proc itself where the root is a mount point;
  // inside a chroot it is not, and the process table is mounted over a /proc
  // made a slave first, so that the new mount never reaches the outer system.
  const QList<QStringList> Ways{
      Base + QStringList{QStringLiteral("--mount-proc")},
      Base + QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                         QStringLiteral("unchanged"), QStringLiteral("sh"), QStringLiteral("-c"),
                         QStringLiteral("mount --make-rslave /proc && mount -t proc proc /proc && "
                                        "exec \"$@\""),
                         QStringLiteral("sh")},
  };
  for (const QStringList& Command : Ways) {
    QProcess Probe;
    Probe.start(Command.first(), Command.mid(1) + QStringList{QStringLiteral("true")});
    if (Probe.waitForFinished(30000) && Probe.exitStatus() == QProcess::NormalExit &&
        Probe.exitCode() == 0)
      return Command;
  }
  return {};
}

struct TRun {
  TClosedPort Closed;
  QTemporaryDir Dir;
  QString Program;
  QProcess Process;
  QString Errors;

  explicit TRun(const QString& Name) {
    Program = Dir.filePath(Name);
    QFile::copy(QStringLiteral(VX_PROGRAM_FILE), Program);
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("VANTORIX_AUTOANSWER"), QStringLiteral("1"));
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir.filePath(QStringLiteral("config")));
    Env.insert(QStringLiteral("XDG_DATA_HOME"), Dir.filePath(QStringLiteral("data")));
    Process.setProcessEnvironment(Env);
    Process.setWorkingDirectory(Dir.path());
  }
  /// Starts, in a space of its own, another process named "Vantorix" (a
  /// copy of sleep) and then the program; the shell that started them says
  /// at the end whether that other process outlived the program.
  bool Start(const QStringList& Isolated) {
    const QString Other = Dir.filePath(QStringLiteral("other"));
    QDir().mkpath(Other);
    if (!QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")),
                     Other + QStringLiteral("/Vantorix")))
      return false;
    const QString Script = QStringLiteral(
        "\"$1\" 600 & other=$!; "
        "\"$2\" --engine postgres --data-source \"$3\"; code=$?; "
        // A signal is delivered after the sender may already have ended:
        // poll for the end (up to 10 s) before calling the process alive.
        "n=0; while :; do state=$(sed 's/.*) //' /proc/$other/stat 2>/dev/null | cut -c1); "
        "[ -z \"$state\" ] || [ \"$state\" = Z ] || [ $n -ge 100 ] && break; "
        "n=$((n+1)); sleep 0.1; done; "
        "if [ -n \"$state\" ] && [ \"$state\" != Z ]; then echo OTHER-LIVES; kill $other; "
        "else echo OTHER-ENDED; fi; "
        "exit $code");
    Process.start(Isolated.first(),
                  Isolated.mid(1) + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), Script,
                                                QStringLiteral("sh"),
                                                Other + QStringLiteral("/Vantorix"), Program,
                                                QStringLiteral("127.0.0.1:%1").arg(Closed.Port())});
    return Closed.Port() > 0 && Process.waitForStarted();
  }
  /// Reads the program's error output until it holds Text or the program ends.
  bool WaitForError(const QString& Text) {
    while (!Errors.contains(Text)) {
      if (Process.state() == QProcess::NotRunning) return false;
      Process.waitForReadyRead(1000);
      Errors += QString::fromUtf8(Process.readAllStandardError());
    }
    return true;
  }
  /// The program's log: its name and the day's date, one file a day, so a
  /// run over midnight writes two (read in their order).
  QString Log() const {
    QString R;
    const QFileInfo Name(Program);
    const QDir Folder = Name.dir();
    for (const QString& File : Folder.entryList(
             {Name.fileName() + QStringLiteral("[0-9][0-9][0-9][0-9][0-9][0-9].log")}, QDir::Files,
             QDir::Name)) {
      QFile F(Folder.filePath(File));
      if (F.open(QIODevice::ReadOnly)) R += QString::fromUtf8(F.readAll());
    }
    return R;
  }
};

class StartUp : public ::testing::Test {
protected:
  void SetUp() override {
    Isolated = IsolatedLaunch();
    if (!Isolated.isEmpty()) return;
    if (qEnvironmentVariable("CI") == u"true")
      FAIL() << "no private process-number space (unshare) for the start-up tests";
    GTEST_SKIP() << "unshare cannot make a private process-number space here";
  }
  QStringList Isolated;
};

} // namespace

TEST_F(StartUp, AnUnreachableServerIsReportedLoggedAndEndsEveryVantorix) {
  TRun Run(QStringLiteral("Vantorix"));
  ASSERT_TRUE(Run.Start(Isolated));
  ASSERT_TRUE(Run.Process.waitForFinished(120000));
  EXPECT_EQ(Run.Process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Run.Process.exitCode(), 0);
  const QString Err = QString::fromUtf8(Run.Process.readAllStandardError());
  EXPECT_TRUE(Err.contains(QStringLiteral("Ошибка: Сервер данных недоступен.")))
      << Err.toStdString();
  EXPECT_TRUE(QString::fromUtf8(Run.Process.readAllStandardOutput()).contains(u"OTHER-ENDED"))
      << "the other Vantorix, earlier in the walk, was ended too";

  const QStringList Lines = Run.Log().split(QStringLiteral("\r\n"));
  ASSERT_GE(Lines.size(), 4) << Run.Log().toStdString();
  EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("Журнал приложения Vantorix ")));
  EXPECT_EQ(Lines[1], QString());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\S.* \\]-{70}$")).match(Lines[2]).hasMatch())
      << Lines[2].toStdString();
  EXPECT_TRUE(Lines.mid(3).join(QLatin1Char('\n')).contains(QStringLiteral("127.0.0.1")))
      << "the driver's message";
}

TEST_F(StartUp, UnderAnotherNameTheProgramGoesOnWithoutAConnection) {
  TRun Run(QStringLiteral("Vantorix-copy"));
  ASSERT_TRUE(Run.Start(Isolated));
  ASSERT_TRUE(Run.WaitForError(QStringLiteral("Сервер данных недоступен.")));
  // What the program says next comes from the main window, made after the
  // step that would have ended a program named Vantorix.
  EXPECT_TRUE(Run.WaitForError(QStringLiteral("Нет соединения с базой данных.")))
      << Run.Errors.toStdString();
  EXPECT_EQ(Run.Process.state(), QProcess::Running);
  EXPECT_TRUE(Run.Log().contains(QStringLiteral("127.0.0.1")));
  Run.Process.kill();
  Run.Process.waitForFinished();
}

// Settings the program cannot read end the start before anything is opened:
// no database is made in the working folder or the user's data folder.
TEST(StartOptions, SettingsThatCannotBeReadAreRefusedAndNothingIsMade) {
  const struct {
    const char* Case;
    const char* Ini; // nullptr: the file named does not exist
    const char* Said;
  } Cases[] = {
      {"misspelt engine", "[Database]\nEngine=postgre\nDataSource=dbhost\n", "postgre"},
      {"unknown engine", "[Database]\nEngine=oracle\n", "oracle"},
      {"missing file", nullptr, "Нет файла настроек"},
  };
  for (const auto& C : Cases) {
    TRun Run(QStringLiteral("Vantorix"));
    const QString Ini = Run.Dir.filePath(QStringLiteral("settings/Vantorix.ini"));
    if (C.Ini) {
      QDir().mkpath(QFileInfo(Ini).path());
      QFile F(Ini);
      ASSERT_TRUE(F.open(QIODevice::WriteOnly));
      F.write(C.Ini);
    }
    Run.Process.start(Run.Program, {QStringLiteral("--settings"), Ini});
    ASSERT_TRUE(Run.Process.waitForFinished(60000)) << C.Case;
    EXPECT_EQ(Run.Process.exitCode(), 2) << C.Case;
    const QString Err = QString::fromUtf8(Run.Process.readAllStandardError());
    EXPECT_TRUE(Err.contains(QString::fromUtf8(C.Said))) << C.Case << ": " << Err.toStdString();
    QStringList Made;
    QDirIterator It(Run.Dir.path(), QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (It.hasNext())
      if (const QString F = It.next(); F != Run.Program && F != Ini) Made << F;
    EXPECT_TRUE(Made.isEmpty()) << C.Case << ": " << Made.join(u' ').toStdString();
  }
}

// On its start the program keeps the day's copy of an embedded register
// beside it, in the background, and says so in its log.
TEST(StartUpkeep, TheDaysCopyOfTheEmbeddedRegisterIsKept) {
  TRun Run(QStringLiteral("Vantorix"));
  const QString Ini = Run.Dir.filePath(QStringLiteral("settings/Vantorix.ini"));
  QDir().mkpath(QFileInfo(Ini).path());
  {
    QFile F(Ini);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("[Database]\nEngine=sqlite\nDataSource=register.sqlite\n");
  }
  Run.Process.start(Run.Program, {QStringLiteral("--settings"), Ini});
  ASSERT_TRUE(Run.Process.waitForStarted());
  const QDir Copies(Run.Dir.filePath(QStringLiteral("settings/register.sqlite.backups")));
  const QStringList Day{QStringLiteral("\?\?\?\?-\?\?-\?\?.sqlite")};
  while (Copies.entryList(Day, QDir::Files).isEmpty() ||
         !Run.Log().contains(QStringLiteral("Резервная копия базы данных: "))) {
    ASSERT_EQ(Run.Process.state(), QProcess::Running)
        << Run.Process.readAllStandardError().toStdString();
    Run.Process.waitForReadyRead(200);
    Run.Process.readAll();
  }
  Run.Process.kill();
  Run.Process.waitForFinished();
  EXPECT_EQ(Copies.entryList(Day, QDir::Files).size(), 1);
}
