// A request to the report server as a client may send it: its head, then
// what the address, login and report text ask for.
#include "HttpHead.h"
#include "ReportAsk.h"
#include "ReportPage.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QByteArrayView Buffer(reinterpret_cast<const char*>(Data), qsizetype(Size));
  THttpHead Head;
  const THttpParse P = ParseHttpHead(Buffer, Head);
  if (P.State != THttpParse::Done) return 0;
  if (P.Used <= 0 || P.Used > Buffer.size()) __builtin_trap();
  const TReportAsk Ask = ReadReportAsk(Head);
  if (Ask.Status == 0) ParseReportText(Ask.Report);
  return 0;
}
