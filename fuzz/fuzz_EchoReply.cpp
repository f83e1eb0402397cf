// An ICMP packet as a socket hands it over: the first byte chooses a raw
// socket's packet (with its IP header) or a datagram socket's, the next two
// the identifier of our requests.
#include "IcmpClient.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 3) return 0;
  const bool Datagram = Data[0] & 1;
  const uint16_t Ident = uint16_t(Data[1] << 8 | Data[2]);
  const auto Reply = ReadEchoReply(Data + 3, Size - 3, Datagram, Ident);
  if (Reply &&
      (Reply->Data.data() < reinterpret_cast<const char*>(Data + 3) ||
       Reply->Data.data() + Reply->Data.size() > reinterpret_cast<const char*>(Data + Size)))
    __builtin_trap(); // the data lies within the packet
  return 0;
}
