/*
 * PrintTo overloads that GoogleTest picks up by argument type, so a failed comparison shows text
 * instead of raw bytes.
 */
#pragma once

#include <QString>
#include <QVariant>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& S, std::ostream* Os) {
  *Os << '"' << S.toStdString() << '"';
}
inline void PrintTo(const QVariant& V, std::ostream* Os) {
  *Os << "QVariant(" << (V.isValid() ? V.typeName() : "invalid") << ", "
      << V.toString().toStdString() << ')';
}
