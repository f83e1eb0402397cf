/*
 * Keeps two tables of failures, by client address and by lower-cased login name, timed by one
 * clock. Failed() charges both, Wait() gives the longer of the two waits, and Succeeded() drops
 * both entries.
 */
#include "LoginThrottle.h"

#include <algorithm>

namespace {

constexpr qint64 ForgetAfterMs = qint64(15) * 60 * 1000;
// Beyond this many counted keys the stale ones go, then any: a flood of
// names cannot grow the server without end.
constexpr qsizetype MaxKeys = 20000;

} // namespace

int TLoginThrottle::Left(const QHash<QString, TCount>& Counts, const QString& Key) const {
  const auto It = Counts.constFind(Key);
  if (It == Counts.constEnd()) return 0;
  // Rounded up: 1 ms left still reports 1 s, so 0 means the wait is really over.
  const qint64 Ms = It->Until - FClock.elapsed();
  return Ms > 0 ? int((Ms + 999) / 1000) : 0;
}

int TLoginThrottle::Wait(const QString& Address, const QString& Name) {
  return std::max(Left(FAddresses, Address), Left(FNames, Name.toLower()));
}

void TLoginThrottle::Count(QHash<QString, TCount>& Counts, const QString& Key) {
  // Done before the reference below is taken, because erasing entries could invalidate it.
  if (Counts.size() >= MaxKeys) Forget(Counts);
  TCount& C = Counts[Key];
  const qint64 Now = FClock.elapsed();
  if (Now - C.Last > ForgetAfterMs) C = TCount();
  C.Last = Now;
  ++C.Failures;
  if (C.Failures >= Free) {
    // The third failure gives 1 s, the fourth 2 s, the eighth 32 s, and the ninth 64 cut to 60.
    const int Step = std::min(C.Failures - Free, 6); // 1 s doubled up to 64
    C.Until = Now + 1000 * qint64(std::min(1 << Step, MaxWaitSeconds));
  }
}

void TLoginThrottle::Forget(QHash<QString, TCount>& Counts) {
  const qint64 Now = FClock.elapsed();
  for (auto It = Counts.begin(); It != Counts.end();)
    It = Now - It->Last > ForgetAfterMs ? Counts.erase(It) : ++It;
  while (Counts.size() >= MaxKeys)
    Counts.erase(Counts.begin());
}

void TLoginThrottle::Failed(const QString& Address, const QString& Name) {
  Count(FAddresses, Address);
  Count(FNames, Name.toLower());
}

void TLoginThrottle::Succeeded(const QString& Address, const QString& Name) {
  FAddresses.remove(Address);
  FNames.remove(Name.toLower());
}
