// An account's entry as a directory server sends it: each attribute's first
// value is a length byte and that many bytes (255: the entry lacks it).
#include "KovraNet.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  QByteArray Values[4];
  size_t At = 0;
  for (QByteArray& Value : Values) {
    if (At >= Size) break;
    const size_t Length = Data[At++];
    if (Length == 255) continue;
    const size_t Take = std::min(Length, Size - At);
    Value = QByteArray(reinterpret_cast<const char*>(Data + At), qsizetype(Take));
    if (Value.isNull()) Value = QByteArray(""); // present, if empty
    At += Take;
  }
  const QString Text = DirectoryAccountText({Values[0], Values[1], Values[2], Values[3]});
  if (Text.isEmpty()) return 0;
  QString Login, Name;
  ReadDirectoryAccount(Text, Login, Name);
  // The login is the entry's whole account name and the name keeps one line.
  if (Login != QString::fromUtf8(Values[0]).toLower()) __builtin_trap();
  for (QChar C : Name)
    if (C.category() == QChar::Other_Control) __builtin_trap();
  return 0;
}
