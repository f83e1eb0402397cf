// vx_stamp: writes the time a program file was linked into its version note,
// in place of the placeholder the build compiled in. It runs after each link
// only, so a build with nothing changed leaves the program file as it was.
// SOURCE_DATE_EPOCH, when set, gives the time instead (reproducible builds).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vx_stamp PROGRAM\n");
    return 2;
  }
  std::fstream File(argv[1], std::ios::in | std::ios::out | std::ios::binary);
  if (!File) {
    std::fprintf(stderr, "vx_stamp: cannot open %s\n", argv[1]);
    return 1;
  }
  const std::string Data((std::istreambuf_iterator<char>(File)), std::istreambuf_iterator<char>());
  static const char Marker[] = "BuildDate=0000-00-00T00:00:00";
  const size_t At = Data.find(Marker);
  if (At == std::string::npos) {
    std::fprintf(stderr, "vx_stamp: %s has no version note to stamp\n", argv[1]);
    return 1;
  }
  std::time_t Now = std::time(nullptr);
  bool Utc = false;
  if (const char* Epoch = std::getenv("SOURCE_DATE_EPOCH"); Epoch && *Epoch) {
    Now = std::time_t(std::strtoll(Epoch, nullptr, 10));
    Utc = true;
  }
  std::tm Parts{};
  Utc ? gmtime_r(&Now, &Parts) : localtime_r(&Now, &Parts);
  char Stamp[32];
  if (std::strftime(Stamp, sizeof Stamp, "%Y-%m-%dT%H:%M:%S", &Parts) == 0) {
    std::fprintf(stderr, "vx_stamp: the build time %lld has no date\n", static_cast<long long>(Now));
    return 1;
  }
  File.clear();
  File.seekp(std::streamoff(At + std::strlen("BuildDate=")));
  File.write(Stamp, std::streamsize(std::strlen(Stamp)));
  return File ? 0 : 1;
}
