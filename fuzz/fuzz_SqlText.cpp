// SQL text as a data set's command text: parameters, procedure calls,
// placeholders and the LIKE pattern of a text anywhere.
#include "SqlText.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString Text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
  ParseSqlParams(Text);
  ParseExecCommand(Text);
  NumberPlaceholders(Text);
  ProcedureName(Text);
  LikeAnywhere(Text);
  return 0;
}
