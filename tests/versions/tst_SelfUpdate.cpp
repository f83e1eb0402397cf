// The self-update from end to end, with the real programs: Vantorix of the
// built version A finds version B stored by the administrator (a copy of the
// same program whose version note says B), writes and starts the updater and
// ends; the updater puts B in place and starts it; B finds itself current,
// removes the updater and shows B's notes.
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"
#include "RegisterTest.h"
#include "VersionSettings.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

namespace {

QByteArray ReadFile(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

using SelfUpdate = TRegisterTest;
VX_INSTANTIATE_ENGINES(SelfUpdate);

TEST_P(SelfUpdate, AStoredVersionReplacesTheRunningProgram) {
  QTemporaryDir Folder;
  const QString Program = Folder.filePath(QStringLiteral("Vantorix"));
  const QByteArray A = ReadFile(QStringLiteral(VX_PROGRAM_FILE));
  // Version B: the same program, its version note's last number moved on.
  const QByteArray NoteA = "FileVersion=" VX_PROJECT_VERSION "\n";
  ASSERT_GE(A.count(NoteA), 1);
  QByteArray NoteB = NoteA;
  NoteB[NoteB.size() - 2] = NoteB[NoteB.size() - 2] == '9' ? '0' : char(NoteB[NoteB.size() - 2] + 1);
  QByteArray B = A;
  B.replace(NoteA, NoteB);
  const QString KeyB =
      FormatVersionKey(QString::fromLatin1(NoteB.mid(12, NoteB.size() - 13)));
  const QString Notes = QStringLiteral("Версия Б: исправлена печать карточек.");
  const QByteArray Key = GeneratePrivateKey();
  const QByteArray Updater = ReadFile(QStringLiteral(VX_UPDATE_FILE));
  Add("VXProgramm", "ID", {"Version", "Programm", "Signature"},
      {QStringLiteral("update"), Updater,
       SignProgram(TProgramStamp::Of(QStringLiteral("update"), Updater), Key)});
  Add("VXProgramm", "ID", {"Version", "Programm", "Signature", "Change"},
      {KeyB, B, SignProgram(TProgramStamp::Of(KeyB, B), Key), Notes});

  {
    QFile F(Program);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(A);
    F.setPermissions(F.permissions() | QFileDevice::ExeOwner);
  }
  WriteVersionSettings(Folder.path(), *Database, Key);
  const QString Report = Folder.filePath(QStringLiteral("started.txt"));
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("VANTORIX_STARTED_REPORT"), Report);
  Env.insert(QStringLiteral("VANTORIX_AUTOANSWER"), QStringLiteral("1"));
  Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess Run;
  Run.setProcessEnvironment(Env);
  Run.setProcessChannelMode(QProcess::ForwardedChannels);
  Run.start(Program, {});
  ASSERT_TRUE(Run.waitForFinished(60000)) << "version A ends once the updater runs";

  // The updater and then version B run on their own; B's report ends the wait.
  const QDeadlineTimer Deadline(120000);
  while (!QFile::exists(Report) && !Deadline.hasExpired())
    QThread::msleep(50);
  const QStringList Started = QString::fromUtf8(ReadFile(Report)).split(QLatin1Char('\n'));
  ASSERT_EQ(Started.size(), 3) << "no report from the new program";
  // The new program ends by itself before its database goes.
  const QString Proc = QStringLiteral("/proc/%1/stat").arg(Started[0]);
  auto Running = [&] {
    const QByteArray Stat = ReadFile(Proc);
    return !Stat.isEmpty() && !Stat.contains(") Z ");
  };
  while (Running() && !Deadline.hasExpired())
    QThread::msleep(50);
  EXPECT_FALSE(Running());
  EXPECT_EQ(Started[1], KeyB);
  EXPECT_EQ(Started[2], Notes);
  EXPECT_EQ(ReadFile(Program), B);
  EXPECT_EQ(ReadFile(Program + QStringLiteral(".bak")), A);
  EXPECT_FALSE(QFile::exists(Folder.filePath(QStringLiteral("update"))))
      << "the current program removes the updater";
  EXPECT_FALSE(QFile::exists(Program + QStringLiteral(".new")));
}

} // namespace
