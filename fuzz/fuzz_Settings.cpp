// A settings file ("Vantorix.ini") as anyone may have written it.
#include "FuzzInput.h"
#include "InstallSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString Name = InputFile("Vantorix.ini", Data, Size);
  if (Name.isEmpty()) return 0;
  const TInstallSettings S = TInstallSettings::Load(Name, true);
  S.SecretKeyPath();
  return 0;
}
