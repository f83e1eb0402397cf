// A settings file ("Vantorix.ini") as anyone may have written it.
#include "InstallSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("Vantorix.ini"));
  QFile F(Name);
  if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  F.write(reinterpret_cast<const char*>(Data), qint64(Size));
  F.close();
  const TInstallSettings S = TInstallSettings::Load(Name, true);
  S.SecretKeyPath();
  return 0;
}
