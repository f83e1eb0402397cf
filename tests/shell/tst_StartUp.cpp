// The program started as a process: an unreachable database server.
#include "QtPrinters.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A port on which nothing listens.
int ClosedPort() {
  QTcpServer Server;
  Server.listen(QHostAddress::LocalHost);
  return Server.serverPort();
}

struct TRun {
  QTemporaryDir Dir;
  QString Program;
  QProcess Process;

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
  void Start() {
    Process.start(Program, {QStringLiteral("--engine"), QStringLiteral("postgres"),
                            QStringLiteral("--data-source"),
                            QStringLiteral("127.0.0.1:%1").arg(ClosedPort())});
  }
  QString Log() const {
    QFile F(Program + QDate::currentDate().toString(QStringLiteral("yyMMdd")) +
            QStringLiteral(".log"));
    return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
  }
};

} // namespace

TEST(StartUp, AnUnreachableServerIsReportedLoggedAndEndsTheProgram) {
  TRun Run(QStringLiteral("Vantorix"));
  QElapsedTimer Clock;
  Clock.start();
  Run.Start();
  ASSERT_TRUE(Run.Process.waitForFinished(15000));
  EXPECT_LT(Clock.elapsed(), 5000 + 1500) << "within the connection time-out";
  EXPECT_EQ(Run.Process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(Run.Process.exitCode(), 0);
  const QString Err = QString::fromUtf8(Run.Process.readAllStandardError());
  EXPECT_TRUE(Err.contains(QStringLiteral("Ошибка: Сервер данных недоступен.")))
      << Err.toStdString();

  const QStringList Lines = Run.Log().split(QStringLiteral("\r\n"));
  ASSERT_GE(Lines.size(), 4) << Run.Log().toStdString();
  EXPECT_EQ(Lines[0], QStringLiteral("Журнал приложения Vantorix ") +
                          QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
  EXPECT_EQ(Lines[1], QString());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d \\]-{70}$"))
                  .match(Lines[2])
                  .hasMatch());
  EXPECT_TRUE(Lines.mid(3).join(QLatin1Char('\n')).contains(QStringLiteral("127.0.0.1")))
      << "the driver's message";
}

TEST(StartUp, UnderAnotherNameTheProgramGoesOnWithoutAConnection) {
  TRun Run(QStringLiteral("Vantorix-copy"));
  Run.Start();
  EXPECT_FALSE(Run.Process.waitForFinished(4000)) << "only programs named Vantorix are ended";
  EXPECT_TRUE(Run.Log().contains(QStringLiteral("127.0.0.1")));
  Run.Process.kill();
  Run.Process.waitForFinished();
}
