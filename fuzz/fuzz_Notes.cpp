// The notes of a program version: UTF-8 or Windows-1251 bytes from a file.
#include "LoadMain.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString Text =
      DecodeNotes(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
  // A Windows-1251 byte becomes one character at most.
  if (Text.size() > qsizetype(Size)) __builtin_trap();
  return 0;
}
