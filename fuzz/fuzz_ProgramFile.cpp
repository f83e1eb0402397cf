// A program file's version note and, for Windows programs, its PE version
// resource and time stamp, from a file as stored or fetched.
#include "FuzzInput.h"
#include "ProgramFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QString Name = InputFile("program", Data, Size);
  if (Name.isEmpty()) return 0;
  ProgramFile::FileVersion(Name);
  ProgramFile::BuildStamp(Name);
  return 0;
}
