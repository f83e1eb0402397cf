// A computer's hardware report (lshw -json) as anyone may have written it.
#include "Exceptions.h"
#include "KovraHardware.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    // Every part read has what the person is shown and a kind to look for.
    for (const THardwareItem& I :
         ReadHardwareReport(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size))))
      if (I.What.isEmpty() || I.Kinds.isEmpty()) std::abort();
  } catch (const EConvertError&) {
  }
  return 0;
}
