#pragma once

#include "IcmpClient.h"

#include <QString>

/// A network of the tests' own (the helper vx_netns, in a namespace it makes):
/// loopback addresses answer, addresses of 10.77.0.0/16 never do. Echo
/// requests reach it only through the sockets it hands over, so nothing
/// leaves the namespace.
class TTestNetwork {
public:
  TTestNetwork();
  ~TTestNetwork();
  TTestNetwork(const TTestNetwork&) = delete;
  TTestNetwork& operator=(const TTestNetwork&) = delete;

  /// Empty when the network is there; otherwise why not.
  const QString& Error() const { return FError; }
  /// A socket of the network (a copy of the helper's): datagram or raw.
  TIcmpSocket Socket(bool Datagram) const;
  /// The I-th address that never answers.
  static QString Silent(int I);
  /// The I-th loopback address, which answers.
  static QString Answering(int I);

private:
  int FChannel = -1;
  int FDatagram = -1, FRaw = -1;
  int FPid = -1;
  QString FError;
};
