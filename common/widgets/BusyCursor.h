#pragma once

#include <QApplication>

/// The hourglass for the length of a scope, while a form works.
struct TBusy {
  TBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusy() { QApplication::restoreOverrideCursor(); }
};
