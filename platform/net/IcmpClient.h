#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

/// What one echo request came to.
enum class TPingStatus {
  EchoReply, // the host answered
  TimedOut,  // no answer within the time-out
  NotHost,   // the name did not resolve, or the request could not be sent
};

/// An ICMP socket ready for echo requests: an unprivileged datagram socket
/// (the kernel keeps the identifier and hands over only our own replies) or a
/// raw socket (every ICMP packet arrives with its IP header).
struct TIcmpSocket {
  int Fd = -1;
  bool Datagram = true;
  /// Why no socket could be made, in Russian with what to do; empty when made.
  QString Error;

  bool Valid() const { return Fd >= 0; }
};

/// An echo reply as read from a packet: its sequence number and its data.
struct TEchoReply {
  uint16_t Sequence;
  QByteArrayView Data; // within the packet
};
/// Reads a packet as the socket handed it over (outside input: anyone may
/// send ICMP): an echo reply of ours, or none. A raw socket's packets carry
/// their IP header and any identifier; a datagram socket's only ours.
std::optional<TEchoReply> ReadEchoReply(const uint8_t* Packet, size_t Size, bool Datagram,
                                        uint16_t Ident);

/// IPv4 echo requests to many hosts at once: every name resolved and every
/// request sent without waiting for the answers before it, at most
/// MaxInFlight unanswered at a time, each with its own time-out.
class TIcmpClient {
public:
  /// Takes the socket over (it is closed with the client).
  explicit TIcmpClient(TIcmpSocket Socket);
  ~TIcmpClient();
  TIcmpClient(const TIcmpClient&) = delete;
  TIcmpClient& operator=(const TIcmpClient&) = delete;

  /// A datagram socket where the system allows one to this user, otherwise a
  /// raw socket; when neither is permitted, the Error says so.
  static TIcmpSocket OpenSocket();

  int Timeout = 1000;    // milliseconds, counted from each request's sending
  int MaxInFlight = 512; // unanswered requests at a time
  int Resolvers = 16;    // names resolved at a time

  /// Sends one echo request to each host, its data the host's name, and calls
  /// Result(Index, Status) once per host, on the calling thread, as the answers
  /// come (not in the hosts' order). Returns when every host has its result,
  /// or soon after Cancel.
  void PingAll(const QStringList& Hosts, const std::function<void(int, TPingStatus)>& Result);
  /// Ends a PingAll running on another thread; hosts without a result get none.
  void Cancel();

private:
  TIcmpSocket FSocket;
  int FWake = -1; // an eventfd that interrupts the wait
  std::atomic<bool> FCancelled{false};
};
