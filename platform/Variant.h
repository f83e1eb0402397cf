#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

/// Exact money and decimal value: a 64-bit count of ten-thousandths.
struct TCurrency {
  qint64 Value = 0;

  static TCurrency FromRaw(qint64 Raw) { return TCurrency{Raw}; }
  static TCurrency FromDouble(double D);
  /// Parses "123", "-12.5", "0,0001"; nullopt when the text is not a number
  /// or has more than four decimals.
  static std::optional<TCurrency> FromString(QStringView Text);

  double ToDouble() const { return double(Value) / 10000.0; }
  /// Plain text with a dot and four decimals, as the databases take it.
  QString ToString() const;

  auto operator<=>(const TCurrency&) const = default;
};
Q_DECLARE_METATYPE(TCurrency)

/// Type codes of a variant, as the messages of the data-access helpers show them.
enum TVarType : int {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varUnknown = 0x000D,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varString = 0x0100,
  varUString = 0x0102,
  varArray = 0x2000,
};

// A variant is a QVariant: an invalid one is empty (unassigned), a valid one
// whose isNull() holds is Null (the databases hand Null back typed), anything
// else is a value. Arrays are QVariantList.

/// Null of no particular type.
QVariant VarNull();
bool VarIsEmpty(const QVariant& V);
bool VarIsNull(const QVariant& V);
/// Empty or Null.
bool VarIsClear(const QVariant& V);
int VarType(const QVariant& V);
QVariant VarArrayOf(const QVariantList& Items);

/// Whether two values are equal after bringing them to a common type; Null
/// equals only Null.
bool VarSameValue(const QVariant& A, const QVariant& B);
