// A program file's version note and, for Windows programs, its PE version
// resource and time stamp, from a file as stored or fetched.
#include "ProgramFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("program"));
  QFile F(Name);
  if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  F.write(reinterpret_cast<const char*>(Data), qint64(Size));
  F.close();
  ProgramFile::FileVersion(Name);
  ProgramFile::BuildStamp(Name);
  return 0;
}
