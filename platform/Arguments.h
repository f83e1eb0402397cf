#pragma once

#include "Variant.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <string>
#include <type_traits>

/// Kind codes of an argument list entry; the code is what the refusal message shows.
enum TArgKind : int {
  vtInteger = 0,
  vtBoolean = 1,
  vtChar = 2,
  vtExtended = 3,
  vtString = 4,
  vtPointer = 5,
  vtPChar = 6,
  vtObject = 7,
  vtClass = 8,
  vtWideChar = 9,
  vtPWideChar = 10,
  vtAnsiString = 11,
  vtCurrency = 12,
  vtVariant = 13,
  vtInterface = 14,
  vtWideString = 15,
  vtInt64 = 16,
  vtUnicodeString = 17,
};

/// One typed value of an argument list: `OpenWithParams(taSet, {42, "H"})`.
/// The kind follows the C++ type written at the call, so a 64-bit integer is
/// recognised (and refused) where a 32-bit one was meant.
class TArg {
public:
  TArg(int V) : FKind(vtInteger), FValue(V) {}
  TArg(bool V) : FKind(vtBoolean), FValue(V) {}
  TArg(char V) : FKind(vtChar), FValue(QString(QLatin1Char(V))) {}
  TArg(double V) : FKind(vtExtended), FValue(V) {}
  TArg(const char* V) : FKind(vtUnicodeString), FValue(QString::fromUtf8(V)) {}
  TArg(const QString& V) : FKind(vtUnicodeString), FValue(V) {}
  TArg(const QByteArray& V) : FKind(vtAnsiString), FValue(V) {}
  TArg(const std::string& V) : FKind(vtAnsiString), FValue(QByteArray::fromStdString(V)) {}
  TArg(TCurrency V) : FKind(vtCurrency), FValue(QVariant::fromValue(V)) {}
  TArg(const QVariant& V) : FKind(vtVariant), FValue(V) {}
  TArg(QChar V) : FKind(vtWideChar), FValue(QString(V)) {}
  TArg(long V) : FKind(vtInt64), FValue(qlonglong(V)) {}
  TArg(long long V) : FKind(vtInt64), FValue(qlonglong(V)) {}
  TArg(unsigned V) : FKind(vtInt64), FValue(qulonglong(V)) {}
  TArg(unsigned long V) : FKind(vtInt64), FValue(qulonglong(V)) {}
  TArg(unsigned long long V) : FKind(vtInt64), FValue(qulonglong(V)) {}
  template <typename T> TArg(T* V) : FKind(std::is_base_of_v<QObject, T> ? vtObject : vtPointer) {
    FValue = QVariant::fromValue(reinterpret_cast<quintptr>(V));
  }

  TArgKind Kind() const { return FKind; }
  const QVariant& Value() const { return FValue; }
  /// Whether a parameter can take a value of this kind.
  bool Bindable() const;

private:
  TArgKind FKind;
  QVariant FValue;
};

using TArgs = QList<TArg>;
