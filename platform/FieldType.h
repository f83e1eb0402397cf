#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

/// Types of fields and parameters.
enum TFieldType {
  ftUnknown,
  ftString,    // text with a size
  ftFixedChar, // fixed character, e.g. a class letter
  ftMemo,      // long text
  ftSmallint,  // 16-bit integer
  ftInteger,   // 32-bit integer
  ftLargeint,  // 64-bit integer
  ftBoolean,
  ftFloat,    // double
  ftCurrency, // money, exact to four decimals
  ftBCD,      // exact decimal, stored like currency
  ftDate,
  ftTime,
  ftDateTime,
  ftBlob, // binary
};

/// The QVariant type in which values of a field type are held.
QMetaType FieldStorageType(TFieldType Type);
bool IsTextType(TFieldType Type);
bool IsNumericType(TFieldType Type);
/// A Null of the field type's storage.
QVariant FieldNull(TFieldType Type);
/// Brings any value to the field type's storage; throws EConvertError with a
/// message naming `What` when it does not convert. Empty and Null give Null.
QVariant CoerceValue(TFieldType Type, const QVariant& Value, const QString& What);
/// Same, but returns false instead of throwing.
bool TryCoerceValue(TFieldType Type, const QVariant& Value, QVariant& Result);

/// The length of a text in characters, as the database counts it (a
/// character beyond the basic plane is one, not two UTF-16 units).
qsizetype TextLength(QStringView Text);
/// The text cut to at most Length characters as the database counts them,
/// never inside a character: not through a surrogate pair, nor between a
/// letter and its combining marks or the parts of a joined emoji. Every cut
/// of user text to a column's size goes through this one.
QString TextLeft(const QString& Text, qsizetype Length);
