/*
 * Asks the system for the computer's name and ends processes by program name, using Linux's /proc.
 */
#include "KovraSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

QString GetComputerNameText() {
  const QString Host = QSysInfo::machineHostName();
  // "pc7.office" gives "pc7".
  return Host.section(QLatin1Char('.'), 0, 0);
}

void KillProcessesByName(const QString& Name) {
  const QString Wanted = Name.toUpper();
  QList<qint64> Pids;
  for (const QString& Entry :
       QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool Ok = false;
    const qint64 Pid = Entry.toLongLong(&Ok);
    // Process folders are the ones named by a number; the rest of /proc is passed over.
    if (Ok) Pids.append(Pid);
  }
  // The folders are listed in text order, where 10 comes before 9.
  std::sort(Pids.begin(), Pids.end());
  const uid_t Me = getuid();
  for (const qint64 Pid : Pids) {
    const QByteArray Dir = "/proc/" + QByteArray::number(Pid);
    struct stat Info;
    // Only the user's own processes are ours to end.
    if (stat(Dir.constData(), &Info) != 0 || Info.st_uid != Me) continue;
    QString Target = QFile::symLinkTarget(QString::fromLatin1(Dir + "/exe"));
    if (Target.isEmpty()) continue;
    // Linux adds this mark when the program file was removed or replaced during the run; such a
    // process still has to match.
    Target.remove(QStringLiteral(" (deleted)"));
    if (QFileInfo(Target).fileName().toUpper() != Wanted) continue;
    if (Pid == qint64(getpid())) {
      (void)std::fflush(nullptr); // nothing is left to tell of a failure: the process ends
      _exit(0);
    }
    ::kill(pid_t(Pid), SIGKILL);
  }
}
