// A spreadsheet saved as CSV, as anyone may have written it.
#include "Exceptions.h"
#include "KovraCsv.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    const TCsvTable T = ReadCsv(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    // Every row is as wide as the headings, and its line is in the file.
    for (qsizetype I = 0; I < T.Rows.size(); ++I)
      if (T.Rows[I].size() != T.Headings.size() || T.Lines[I] < 2) std::abort();
  } catch (const EConvertError&) {
  }
  return 0;
}
