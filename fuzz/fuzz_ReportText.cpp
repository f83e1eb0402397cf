// A report's text as a report address carries it.
#include "ReportPage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TReportRequest R =
      ParseReportText(QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size)));
  // A request is either refused with a reason or names a report.
  if (R.Error.isEmpty() && R.Name.isEmpty()) __builtin_trap();
  return 0;
}
