#pragma once

#include "KovraImages.h"

#include <QAction>

/// A toolbar action with its icon; the hint defaults to the caption.
inline QAction* ToolAction(QObject* Owner, const char* Name, const QString& Caption, int Icon,
                           const QString& Hint = QString()) {
  auto* A = new QAction(ToolBarIcon(Icon), Caption, Owner);
  A->setObjectName(QLatin1String(Name));
  A->setToolTip(Hint.isEmpty() ? Caption : Hint);
  return A;
}
