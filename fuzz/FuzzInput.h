#pragma once

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

/// The input written to a file of the target's own folder, for parsers that
/// read a file by its name; empty when it cannot be written.
inline QString InputFile(const char* Name, const uint8_t* Data, size_t Size) {
  static QTemporaryDir Dir;
  const QString Path = Dir.filePath(QLatin1String(Name));
  QFile F(Path);
  if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
  F.write(reinterpret_cast<const char*>(Data), qint64(Size));
  return Path;
}
