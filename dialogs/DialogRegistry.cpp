/*
 * Holds dialogs and destroys them together, at the latest from a routine that Qt runs as the
 * application object goes down.
 */
#include "DialogRegistry.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

namespace {

struct TKept {
  QPointer<QDialog> Dialog;
  std::function<void()> Forget;
};

QList<TKept>& Kept() {
  static QList<TKept> List;
  return List;
}

void Cleanup() {
  DialogRegistry::DestroyAll();
}

} // namespace

void DialogRegistry::Keep(QDialog* Dialog, std::function<void()> Forget) {
  static const bool Registered = [] {
    qAddPostRoutine(&Cleanup);
    return true;
  }();
  (void)Registered;
  Kept().append({Dialog, std::move(Forget)});
}

void DialogRegistry::DestroyAll() {
  QList<TKept> All;
  All.swap(Kept());
  for (TKept& K : All) {
    // Forget comes first, so that SingleDialog does not hand out a dialog being destroyed.
    K.Forget();
    delete K.Dialog.data();
  }
}
