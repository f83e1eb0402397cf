#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

/// Acts on the next modal dialog: once a modal window is shown, the action
/// runs on it (fill controls, read what is shown, click a button). When the
/// helper is destroyed without having acted, the test fails.
class TNextModal {
public:
  explicit TNextModal(std::function<void(QWidget*)> Action, int TimeoutMs = 5000)
      : FAction(std::move(Action)) {
    FTimer = new QTimer;
    FTimer->setInterval(10);
    QObject::connect(FTimer, &QTimer::timeout, [this, TimeoutMs] {
      QWidget* W = QApplication::activeModalWidget();
      if (W && W->isVisible()) {
        FTimer->stop();
        FDone = true;
        FAction(W);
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
  bool Done() const { return FDone; }

private:
  std::function<void(QWidget*)> FAction;
  QTimer* FTimer;
  int FWaited = 0;
  bool FDone = false;
};

/// A named child of a window, failing the test when it is missing.
template <typename T> T* ChildOf(QWidget* Window, const char* Name) {
  T* C = Window->findChild<T*>(QLatin1String(Name));
  EXPECT_NE(C, nullptr) << "no child " << Name;
  return C;
}

/// Types the text into a widget key by key, as the user would (Cyrillic too).
inline void TypeText(QWidget* Widget, const QString& Text) {
  for (QChar C : Text) {
    QKeyEvent Press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(C));
    QApplication::sendEvent(Widget, &Press);
    QKeyEvent Release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(C));
    QApplication::sendEvent(Widget, &Release);
  }
}
