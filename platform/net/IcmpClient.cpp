/*
 * Pings many hosts from one poll loop on the calling thread, while helper threads do the blocking
 * name lookups. A host goes from TResolvers to the Ready queue, then to InFlight under its
 * sequence number, and leaves through Finish as answered, timed out or unreachable. The helpers
 * and Cancel share the FWake eventfd, which interrupts the poll. The loop's own queues and the
 * Result callback are touched by the calling thread alone, so they need no lock.
 */
#include "IcmpClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr uint8_t EchoRequest = 8;
constexpr uint8_t EchoReplyType = 0;
constexpr int HeaderSize = 8;

// The Internet checksum: big-endian 16-bit words are summed, carries are folded back in and the
// result is inverted. The words 0800, 0000, 1234 and 0001 add up to 1A35, which gives E5CA.
uint16_t Checksum(const uint8_t* Data, size_t Size) {
  uint32_t Sum = 0;
  for (size_t I = 0; I + 1 < Size; I += 2)
    Sum += uint32_t(Data[I]) << 8 | Data[I + 1];
  // An odd last byte counts as the high half of a word padded with zero.
  if (Size % 2) Sum += uint32_t(Data[Size - 1]) << 8;
  // Folding repeats because adding the carry may carry again; 0x10001 becomes 0x0002.
  while (Sum >> 16)
    Sum = (Sum & 0xFFFF) + (Sum >> 16);
  return uint16_t(~Sum);
}

} // namespace

std::optional<TEchoReply> ReadEchoReply(const uint8_t* Packet, size_t Size, bool Datagram,
                                        uint16_t Ident) {
  const uint8_t* Icmp = Packet;
  size_t Length = Size;
  if (!Datagram) {
    // A raw socket hands the IP header over too; its length is in the packet.
    if (Length < 1) return std::nullopt;
    // The low four bits count 32-bit words: a first byte of 0x45 means 5 * 4 = 20 bytes, the least
    // an IPv4 header can have. The length comes from the packet, so it is checked before Icmp is
    // moved by it.
    const size_t IpHeader = size_t(Packet[0] & 0x0F) * 4;
    if (IpHeader < 20 || Length < IpHeader + HeaderSize) return std::nullopt;
    Icmp += IpHeader;
    Length -= IpHeader;
  }
  if (Length < HeaderSize || Icmp[0] != EchoReplyType) return std::nullopt;
  // On a datagram socket the kernel keeps the identifier and hands over our replies alone.
  if (!Datagram && uint16_t(Icmp[4] << 8 | Icmp[5]) != Ident) return std::nullopt;
  // Data points into the caller's buffer and is good only until that buffer is reused.
  return TEchoReply{uint16_t(Icmp[6] << 8 | Icmp[7]),
                    QByteArrayView(reinterpret_cast<const char*>(Icmp + HeaderSize),
                                   qsizetype(Length - HeaderSize))};
}

namespace {

// A request sent and not yet answered. Address and Data are kept to be compared with the reply,
// and Index tells which host the result belongs to.
struct TPending {
  int Index;
  in_addr Address;
  QByteArray Data;
  TClock::time_point Deadline;
};

// Names resolved by a few threads of their own, so that one slow name does not
// hold back the requests to the names after it.
class TResolvers {
public:
  TResolvers(const QStringList& Hosts, int Count, int Wake, const std::atomic<bool>& Cancelled)
      : FHosts(Hosts), FWake(Wake), FCancelled(Cancelled) {
    for (int I = 0; I < Count && I < Hosts.size(); ++I)
      FThreads.emplace_back([this] { Work(); });
  }
  ~TResolvers() {
    // Threads take no further names after this, but a lookup already running must finish before
    // join returns. The join is needed because the threads use the caller's host list and this
    // object's members.
    FStop = true;
    for (std::thread& T : FThreads)
      T.join();
  }
  /// The names resolved since the last call: index and address (none: not resolved).
  std::deque<std::pair<int, std::optional<in_addr>>> Take() {
    std::lock_guard Lock(FMutex);
    // The whole batch is swapped out, so the lock is not held while the results are handled.
    return std::exchange(FDone, {});
  }

private:
  void Work() {
    for (;;) {
      // The atomic counter hands each index to one thread, so no name is looked up twice.
      const int I = FNext++;
      if (I >= FHosts.size() || FStop || FCancelled) return;
      std::optional<in_addr> Address;
      const QByteArray Name = FHosts[I].trimmed().toUtf8();
      addrinfo Hints{};
      Hints.ai_family = AF_INET;
      Hints.ai_socktype = SOCK_DGRAM;
      addrinfo* Found = nullptr;
      // An empty name is not looked up; it is reported without an address, like one that fails to
      // resolve.
      if (!Name.isEmpty() && getaddrinfo(Name.constData(), nullptr, &Hints, &Found) == 0) {
        // The first IPv4 address found is used, copied out before the list is freed.
        if (Found) Address = reinterpret_cast<sockaddr_in*>(Found->ai_addr)->sin_addr;
        freeaddrinfo(Found);
      }
      {
        std::lock_guard Lock(FMutex);
        FDone.emplace_back(I, Address);
      }
      // The result is stored before the wake-up is written, so the loop finds it when it wakes.
      const uint64_t One = 1;
      (void)!write(FWake, &One, sizeof One);
    }
  }

  const QStringList& FHosts;
  int FWake;
  const std::atomic<bool>& FCancelled;
  std::atomic<int> FNext{0};
  std::atomic<bool> FStop{false};
  std::mutex FMutex;
  std::deque<std::pair<int, std::optional<in_addr>>> FDone;
  std::vector<std::thread> FThreads;
};

} // namespace

TIcmpClient::TIcmpClient(TIcmpSocket Socket) : FSocket(std::move(Socket)) {
  // Non-blocking, so reading the counter in PingAll cannot hang when nothing has been written.
  FWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TIcmpClient::~TIcmpClient() {
  if (FSocket.Fd >= 0) close(FSocket.Fd);
  if (FWake >= 0) close(FWake);
}

TIcmpSocket TIcmpClient::OpenSocket() {
  TIcmpSocket S;
  S.Fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  if (S.Fd >= 0) return S;
  S.Fd = socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
  // ReadEchoReply depends on this flag to know that an IP header comes first.
  S.Datagram = false;
  if (S.Fd >= 0) return S;
  S.Error = QStringLiteral(
      "Проверка не выполнена: система не разрешает этому пользователю посылать эхо-запросы ICMP "
      "(нет ни датаграммного, ни raw-сокета ICMP). Попросите администратора разрешить их: "
      "sysctl net.ipv4.ping_group_range=\"0 2147483647\" или setcap cap_net_raw+ep для программы "
      "(см. README, раздел «The availability check (ICMP)»).");
  return S;
}

void TIcmpClient::Cancel() {
  // Set before the write, so that the woken loop sees it.
  FCancelled = true;
  const uint64_t One = 1;
  (void)!write(FWake, &One, sizeof One);
}

void TIcmpClient::PingAll(const QStringList& Hosts,
                          const std::function<void(int, TPingStatus)>& Result) {
  // The client can be used again after a Cancel; one made before this point has no effect on this
  // run.
  FCancelled = false;
  const int Count = int(Hosts.size());
  int Done = 0;
  auto Finish = [&](int Index, TPingStatus Status) {
    ++Done;
    Result(Index, Status);
  };
  // A raw socket sees every echo reply of the machine: ours carry this
  // identifier. A datagram socket's identifier is the kernel's.
  const uint16_t Ident = uint16_t(std::random_device()());
  uint16_t NextSeq = uint16_t(std::random_device()());
  std::unordered_map<uint16_t, TPending> InFlight;
  std::deque<uint16_t> Sent; // in sending order, which is deadline order
  std::deque<std::pair<int, in_addr>> Ready;

  // Reads until the socket has nothing more to give, dropping packets that match no pending
  // request.
  auto Receive = [&] {
    uint8_t Buffer[2048];
    for (;;) {
      sockaddr_in From{};
      socklen_t FromSize = sizeof From;
      const ssize_t Size = recvfrom(FSocket.Fd, Buffer, sizeof Buffer, MSG_DONTWAIT,
                                    reinterpret_cast<sockaddr*>(&From), &FromSize);
      if (Size < 0) {
        if (errno == EINTR) continue;
        return;
      }
      const std::optional<TEchoReply> Reply =
          ReadEchoReply(Buffer, size_t(Size), FSocket.Datagram, Ident);
      if (!Reply) continue;
      const auto It = InFlight.find(Reply->Sequence);
      if (It == InFlight.end()) continue;
      // A late answer to an earlier request of the same number is not this one's.
      const TPending& P = It->second;
      if (From.sin_addr.s_addr != P.Address.s_addr || Reply->Data != QByteArrayView(P.Data))
        continue;
      // Copied first, since erasing the entry leaves P dangling.
      const int Index = P.Index;
      InFlight.erase(It);
      Finish(Index, TPingStatus::EchoReply);
    }
  };

  // False when the socket's queue is full: the request waits for room.
  auto Send = [&](int Index, in_addr Address) {
    // The number wraps from 65535 to 0, so those still in flight are stepped over. This ends only
    // while some number is free, so MaxInFlight must stay below 65536.
    while (InFlight.count(NextSeq))
      ++NextSeq;
    const uint16_t Seq = NextSeq++;
    // The data is cut to 1024 bytes so that a reply fits Receive's buffer whole: with the longest
    // IP header it is 60 + 8 + 1024 = 1092 of 2048 bytes. A truncated reply would not match.
    TPending P{Index, Address, Hosts[Index].toUtf8().left(1024), {}};
    std::vector<uint8_t> Packet(HeaderSize + size_t(P.Data.size()));
    Packet[0] = EchoRequest;
    Packet[4] = uint8_t(Ident >> 8);
    Packet[5] = uint8_t(Ident);
    Packet[6] = uint8_t(Seq >> 8);
    Packet[7] = uint8_t(Seq);
    std::memcpy(Packet.data() + HeaderSize, P.Data.constData(), size_t(P.Data.size()));
    // Computed while the checksum field is still zero, as the vector was zero-filled.
    const uint16_t Sum = Checksum(Packet.data(), Packet.size());
    Packet[2] = uint8_t(Sum >> 8);
    Packet[3] = uint8_t(Sum);
    sockaddr_in To{};
    To.sin_family = AF_INET;
    To.sin_addr = Address;
    for (;;) {
      if (sendto(FSocket.Fd, Packet.data(), Packet.size(), MSG_DONTWAIT,
                 reinterpret_cast<sockaddr*>(&To), sizeof To) >= 0)
        break;
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == ENOBUFS) return false;
      Finish(Index, TPingStatus::NotHost); // no route, refused by the system
      return true;
    }
    // Counted from the successful send, so time spent waiting for room in the socket does not
    // shorten the time-out.
    P.Deadline = TClock::now() + std::chrono::milliseconds(Timeout);
    InFlight.emplace(Seq, std::move(P));
    Sent.push_back(Seq);
    return true;
  };

  auto Expire = [&] {
    const auto Now = TClock::now();
    while (!Sent.empty()) {
      // Receive leaves answered numbers in Sent; they are not found here and are simply dropped.
      // The first one still pending and not yet due ends the scan, as those behind it are due
      // later.
      const auto It = InFlight.find(Sent.front());
      if (It != InFlight.end()) {
        if (It->second.Deadline > Now) return;
        const int Index = It->second.Index;
        InFlight.erase(It);
        Finish(Index, TPingStatus::TimedOut);
      }
      Sent.pop_front();
    }
  };

  // Declared after what the loop uses and destroyed first on return, which joins the threads.
  TResolvers Names(Hosts, Resolvers, FWake, FCancelled);
  while (Done < Count && !FCancelled) {
    for (auto& [Index, Address] : Names.Take()) {
      if (Address)
        Ready.emplace_back(Index, *Address);
      else
        Finish(Index, TPingStatus::NotHost);
    }
    Expire(); // before sending: the places of the expired ones are free
    bool Blocked = false;
    while (!Ready.empty() && int(InFlight.size()) < MaxInFlight && !FCancelled) {
      // A blocked request stays at the front of Ready and is tried again after the next poll.
      if (!Send(Ready.front().first, Ready.front().second)) {
        Blocked = true;
        break;
      }
      Ready.pop_front();
      Receive(); // answers from near hosts come at once: keep the queue short
    }
    if (Done >= Count) break;
    // With nothing in flight there is no deadline, so poll waits for a resolved name, a Cancel or
    // the socket.
    int Wait = -1;
    if (!Sent.empty()) {
      for (;;) { // the first deadline still pending
        const auto It = InFlight.find(Sent.front());
        if (It != InFlight.end()) {
          const auto Left =
              std::chrono::ceil<std::chrono::milliseconds>(It->second.Deadline - TClock::now());
          // Rounded up, so 0.4 ms left waits 1 ms instead of spinning at 0; a deadline already
          // past gives 0.
          Wait = int(std::max<int64_t>(0, Left.count()));
          break;
        }
        Sent.pop_front();
        if (Sent.empty()) break;
      }
    }
    // POLLOUT is asked for only when a send was blocked; otherwise a writable socket would wake
    // the loop continually.
    pollfd Fds[2] = {{FSocket.Fd, short(POLLIN | (Blocked ? POLLOUT : 0)), 0}, {FWake, POLLIN, 0}};
    if (poll(Fds, 2, Wait) < 0 && errno != EINTR) break;
    if (Fds[1].revents & POLLIN) {
      // One read clears all the wake-ups so far. Take runs after it on the next round, so no
      // result is missed.
      uint64_t Value;
      (void)!read(FWake, &Value, sizeof Value);
    }
    if (Fds[0].revents & POLLIN) Receive();
  }
}
