#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

/// What vxdb did when the tests ran it.
struct TVxdbRun {
  int ExitCode = -1; // -1: it crashed or did not end in time
  QString Output;
  QString Errors;
};

/// Runs the built vxdb with the arguments and waits for its end.
inline TVxdbRun Vxdb(const QStringList& Arguments) {
  QProcess P;
  P.start(QStringLiteral(VX_TOOL_FILE), Arguments);
  if (!P.waitForFinished(300000)) return {};
  return {P.exitStatus() == QProcess::NormalExit ? P.exitCode() : -1,
          QString::fromUtf8(P.readAllStandardOutput()),
          QString::fromUtf8(P.readAllStandardError())};
}
