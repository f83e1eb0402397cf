#pragma once

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

/// Thrown by ChildOf when a window lacks the named child: the test fails at
/// that line instead of crashing on a null pointer.
class EMissingChild : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/// Acts on the next modal dialog: once a modal window other than the one
/// active at construction is shown, the action runs on it (fill controls,
/// read what is shown, click a button). The action is expected to close the
/// dialog; one it leaves open is closed by the helper and fails the test, so
/// that a failing action cannot hang the run. An exception from the action
/// fails the test the same way. When the helper is destroyed without having
/// acted, the test fails.
class TNextModal {
public:
  explicit TNextModal(std::function<void(QWidget*)> Action, int TimeoutMs = 10000)
      : FAction(std::move(Action)), FBefore(QApplication::activeModalWidget()) {
    FTimer = new QTimer;
    FTimer->setInterval(10);
    QObject::connect(FTimer, &QTimer::timeout, [this, TimeoutMs] {
      QWidget* W = QApplication::activeModalWidget();
      if (W && W != FBefore && W->isVisible()) {
        FTimer->stop();
        FDone = true;
        Act(W);
        return;
      }
      if ((FWaited += 10) > TimeoutMs) FTimer->stop();
    });
    FTimer->start();
  }
  ~TNextModal() {
    delete FTimer;
    if (!FDone) ADD_FAILURE() << "no modal dialog appeared";
  }
  TNextModal(const TNextModal&) = delete;
  TNextModal& operator=(const TNextModal&) = delete;
  bool Done() const { return FDone; }

private:
  void Act(QWidget* W) {
    QPointer<QWidget> Dialog(W);
    try {
      FAction(W);
    } catch (const std::exception& E) {
      ADD_FAILURE() << "the action on the dialog failed: " << E.what();
    } catch (...) {
      ADD_FAILURE() << "the action on the dialog failed";
    }
    if (Dialog && Dialog->isVisible()) {
      ADD_FAILURE() << "the dialog " << Dialog->objectName().toStdString()
                    << " stayed open after the action; closed by the test";
      if (auto* D = qobject_cast<QDialog*>(Dialog.data()))
        D->reject();
      else
        Dialog->close();
    }
  }

  std::function<void(QWidget*)> FAction;
  QPointer<QWidget> FBefore;
  QTimer* FTimer;
  int FWaited = 0;
  bool FDone = false;
};

/// A named child of a window; a missing one fails the test (EMissingChild).
template <typename T> T* ChildOf(QWidget* Window, const char* Name) {
  T* C = Window ? Window->findChild<T*>(QLatin1String(Name)) : nullptr;
  if (!C) {
    ADD_FAILURE() << "no child " << Name;
    throw EMissingChild(std::string("no child ") + Name);
  }
  return C;
}

/// Types the text into a widget key by key, as the user would (Cyrillic and
/// characters beyond the basic plane too, one key per character).
inline void TypeText(QWidget* Widget, const QString& Text) {
  for (const char32_t C : Text.toUcs4()) {
    const QString Key = QString::fromUcs4(&C, 1);
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Key);
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, Key);
    QApplication::sendEvent(Widget, &Release);
  }
}
