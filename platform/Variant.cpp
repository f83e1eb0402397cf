/*
 * Gives QVariant the type codes and the Empty and Null states of a Variant, and converts money
 * kept as a count of ten-thousandths in a qint64. VarType looks at the state first and the held
 * type after; VarSameValue chooses by its codes how to compare two values, from exact comparison
 * down to comparing their texts.
 */
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <limits>

TCurrency TCurrency::FromDouble(double D) {
  return TCurrency{qint64(std::llround(D * 10000.0))};
}

std::optional<TCurrency> TCurrency::FromString(QStringView Text) {
  QStringView T = Text.trimmed();
  if (T.isEmpty()) return std::nullopt;
  bool Negative = false;
  if (T.front() == u'-' || T.front() == u'+') {
    Negative = T.front() == u'-';
    T = T.mid(1);
  }
  qint64 Whole = 0, Fraction = 0;
  // Stays -1 until the separator, then counts the digits after it. For "-12,5" Whole is 12 and
  // Fraction 5; padding to four decimals makes it 5000, and the result holds -125000.
  int Decimals = -1;
  bool Digits = false;
  for (QChar C : T) {
    // Point and comma both separate decimals, and a second of either refuses the text: "1,234.50"
    // is not accepted.
    if (C == u'.' || C == u',') {
      if (Decimals >= 0) return std::nullopt;
      Decimals = 0;
    } else if (C.isDigit()) {
      Digits = true;
      if (Decimals < 0) {
        // Checked before the digit is added, leaving room for the later scaling by 10000. The
        // limit is 92233720368546, so Whole reaches at most 922337203685469, which still fits with
        // four decimals.
        if (Whole > (std::numeric_limits<qint64>::max() / 10000 - 9) / 10) return std::nullopt;
        Whole = Whole * 10 + C.digitValue();
      } else {
        // Trailing zeros beyond four decimals are harmless ("1.50000").
        if (Decimals >= 4) {
          if (C != u'0') return std::nullopt;
          continue;
        }
        Fraction = Fraction * 10 + C.digitValue();
        ++Decimals;
      }
    } else {
      return std::nullopt;
    }
  }
  if (!Digits) return std::nullopt;
  for (int I = std::max(Decimals, 0); I < 4; ++I)
    Fraction *= 10;
  qint64 Raw = Whole * 10000 + Fraction;
  return TCurrency{Negative ? -Raw : Raw};
}

QString TCurrency::ToString() const {
  // Negating the lowest qint64 would overflow, so one is added before and after: -5 gives 4, then
  // 5.
  const quint64 Abs = Value < 0 ? quint64(-(Value + 1)) + 1 : quint64(Value);
  return QStringLiteral("%1%2.%3")
      .arg(Value < 0 ? QStringLiteral("-") : QString())
      .arg(Abs / 10000)
      .arg(Abs % 10000, 4, 10, QLatin1Char('0'));
}

QVariant VarNull() {
  // A QVariant of nullptr_t is valid and null at once, which tells Null from the invalid QVariant
  // that stands for Empty.
  return QVariant(QMetaType::fromType<std::nullptr_t>());
}

bool VarIsEmpty(const QVariant& V) {
  return !V.isValid();
}

bool VarIsNull(const QVariant& V) {
  return V.isValid() && V.isNull();
}

bool VarIsClear(const QVariant& V) {
  return !V.isValid() || V.isNull();
}

QVariant VarArrayOf(const QVariantList& Items) {
  return QVariant(Items);
}

int VarType(const QVariant& V) {
  if (!V.isValid()) return varEmpty;
  // Comes before the types: a QVariant made with the type int but no value is varNull, not
  // varInteger.
  if (V.isNull()) return varNull;
  switch (V.metaType().id()) {
  case QMetaType::Short:
    return varSmallint;
  case QMetaType::Int:
    return varInteger;
  case QMetaType::Float:
    return varSingle;
  case QMetaType::Double:
    return varDouble;
  case QMetaType::QDate:
  case QMetaType::QTime:
  case QMetaType::QDateTime:
    return varDate;
  case QMetaType::Bool:
    return varBoolean;
  case QMetaType::QString:
  case QMetaType::QChar:
    return varUString;
  case QMetaType::QByteArray:
    return varString;
  case QMetaType::SChar:
  case QMetaType::Char:
    return varShortInt;
  case QMetaType::UChar:
    return varByte;
  case QMetaType::UShort:
    return varWord;
  case QMetaType::UInt:
    return varLongWord;
  case QMetaType::Long:
  case QMetaType::LongLong:
    return varInt64;
  case QMetaType::ULong:
  case QMetaType::ULongLong:
    return varUInt64;
  case QMetaType::QVariantList:
    return varArray | varVariant;
  case QMetaType::QObjectStar:
    return varDispatch;
  default:
    break;
  }
  // The id of a custom type is assigned at run time, so it cannot be a case label above.
  if (V.metaType() == QMetaType::fromType<TCurrency>()) return varCurrency;
  return varUnknown;
}

namespace {

// varUInt64 is left out, as its upper half does not fit the qint64 used for comparing. Against
// another type such a value is compared as text.
bool IsIntegral(int Type) {
  switch (Type) {
  case varSmallint:
  case varInteger:
  case varShortInt:
  case varByte:
  case varWord:
  case varLongWord:
  case varInt64:
  case varBoolean:
    return true;
  default:
    return false;
  }
}

bool IsNumeric(int Type) {
  return IsIntegral(Type) || Type == varSingle || Type == varDouble || Type == varCurrency;
}

double AsDouble(const QVariant& V) {
  if (V.metaType() == QMetaType::fromType<TCurrency>()) return V.value<TCurrency>().ToDouble();
  return V.toDouble();
}

} // namespace

bool VarSameValue(const QVariant& A, const QVariant& B) {
  const int TA = VarType(A), TB = VarType(B);
  // Empty equals only Empty and, below, Null only Null; neither equals 0 or an empty text.
  if (TA == varEmpty || TB == varEmpty) return TA == TB;
  if (TA == varNull || TB == varNull) return TA == TB;
  // Dates, times and date-times share one code; a QDate equals the QDateTime at the local start of
  // that day.
  if (TA == varDate && TB == varDate && A.metaType() != B.metaType())
    return A.toDateTime() == B.toDateTime();
  if (TA == TB && TA != varUnknown) return A == B;
  // Compared as qint64 because a double cannot tell all neighbours apart above 2^53.
  if (IsIntegral(TA) && IsIntegral(TB) && TA != varUInt64 && TB != varUInt64)
    return A.toLongLong() == B.toLongLong();
  if (IsNumeric(TA) && IsNumeric(TB)) return AsDouble(A) == AsDouble(B);
  if ((TA == varUString || TA == varString) && IsNumeric(TB)) {
    // The whole text has to read as a number: "5.0" equals 5, "5 x" does not.
    bool Ok = false;
    const double D = A.toString().toDouble(&Ok);
    return Ok && D == AsDouble(B);
  }
  // Swapped, the call ends in the branch above, so it goes just one level deep.
  if (IsNumeric(TA) && (TB == varUString || TB == varString)) return VarSameValue(B, A);
  return A.toString() == B.toString();
}
