#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>

/// Failed logins counted per client address and per login name: after a
/// few in a row each further attempt waits longer (1, 2, 4 … up to 60 s),
/// and while one waits its requests are answered without asking the
/// database, so that a burst of guessed passwords costs the server nothing
/// and slows no one else. A login that succeeds clears its counts; counts
/// left alone for a quarter of an hour are forgotten.
class TLoginThrottle {
public:
  /// Failures in a row taken without a wait.
  static constexpr int Free = 3;
  static constexpr int MaxWaitSeconds = 60;

  /// Seconds to wait before the address or the name may try again; 0: now.
  int Wait(const QString& Address, const QString& Name);
  void Failed(const QString& Address, const QString& Name);
  void Succeeded(const QString& Address, const QString& Name);

private:
  struct TCount {
    int Failures = 0;
    qint64 Until = 0; // ms of the clock
    qint64 Last = 0;
  };
  void Count(QHash<QString, TCount>& Counts, const QString& Key);
  int Left(const QHash<QString, TCount>& Counts, const QString& Key) const;
  void Forget(QHash<QString, TCount>& Counts);

  QElapsedTimer FClock = [] {
    QElapsedTimer T;
    T.start();
    return T;
  }();
  QHash<QString, TCount> FAddresses, FNames;
};
