#pragma once

// Work handed to an object of another thread through Qt's event queue.

#include <QMetaObject>
#include <QObject>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define VX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VX_THREAD_SANITIZER 1
#endif
#endif
#ifdef VX_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace NPostTo {

// Qt's queue orders a hand-over by its own locks and atomics, which a
// ThreadSanitizer build does not see (the Qt libraries are not built with
// it): without these marks every value handed over would read as a race.
inline void Release([[maybe_unused]] const void* Mark) {
#ifdef VX_THREAD_SANITIZER
  __tsan_release(const_cast<void*>(Mark));
#endif
}
inline void Acquire([[maybe_unused]] const void* Mark) {
#ifdef VX_THREAD_SANITIZER
  __tsan_acquire(const_cast<void*>(Mark));
#endif
}

// Released where it is moved to, that is, once the work is in the queue's
// hands: it is the work's last member, built after the others.
struct TMark {
  TMark() = default;
  TMark(TMark&&) noexcept { Release(this); }
  TMark(const TMark&) noexcept { Release(this); }
  TMark& operator=(const TMark&) = delete;
  TMark& operator=(TMark&&) = delete;
  ~TMark() = default;
};

template <typename F> struct TWork {
  F Fn;
  QObject* Receiver;
  TMark Mark;
  TWork(F&& AFn, QObject* AReceiver) : Fn(std::move(AFn)), Receiver(AReceiver) {}
  TWork(TWork&&) noexcept = default;
  TWork(const TWork&) = default;
  TWork& operator=(const TWork&) = delete;
  TWork& operator=(TWork&&) = delete;
  // The sender may drop the queue's last hold on the work, and so free it,
  // after the receiver has run it.
  ~TWork() { Acquire(&Mark); }
  void operator()() {
    Acquire(&Mark);
    Fn();
    Release(Receiver); // for a sender that waits for the end
    Release(&Mark);    // the work's last access here
  }
};

} // namespace NPostTo

/// Runs Fn in Receiver's thread: queued, or with Qt::BlockingQueuedConnection
/// waiting for its end.
template <typename F>
void PostTo(QObject* Receiver, F&& Fn, Qt::ConnectionType Type = Qt::QueuedConnection) {
  QMetaObject::invokeMethod(
      Receiver, NPostTo::TWork<std::decay_t<F>>(std::decay_t<F>(std::forward<F>(Fn)), Receiver),
      Type);
  if (Type == Qt::BlockingQueuedConnection) NPostTo::Acquire(Receiver);
}
