/*
 * Gives typed and formatted access to one column of the current record. A field holds no value:
 * reads and writes go through Value and SetValue to the data set, which must therefore outlive it.
 * Typed getters turn Null into a zero, false or invalid value and pass anything else through
 * CoerceValue; typed setters hand their argument on unconverted. Display text takes a separate
 * path through FormatValue, which follows the field's type and formats.
 */
#include "Field.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "FormatSettings.h"

TField::TField(TDataSet* DataSet, const QString& FieldName, TFieldType DataType, int Size,
               TFieldKind Kind)
    : FDataSet(DataSet), FFieldName(FieldName), FDataType(DataType), FSize(Size), FKind(Kind) {}

QVariant TField::Value() const {
  // FIndex starts at -1 and has no public setter; TDataSet, a friend, must assign it before values
  // are read.
  return FDataSet->CurrentValue(FIndex);
}

void TField::SetValue(const QVariant& Value) {
  FDataSet->SetFieldValue(this, Value);
}

bool TField::IsNull() const {
  return VarIsClear(Value());
}

void TField::Clear() {
  SetValue(QVariant());
}

QVariant TField::OldValue() const {
  return FDataSet->OriginalValue(FIndex);
}

// Chooses the form by the type of the value, not of the field, and ignores DisplayFormat, so the
// result can differ from DisplayText.
QString TField::AsString() const {
  const QVariant V = Value();
  if (VarIsClear(V)) return QString();
  if (V.metaType() == QMetaType::fromType<TCurrency>()) return V.value<TCurrency>().ToString();
  if (V.metaType().id() == QMetaType::QDate) return FormatSettings::DateToStr(V.toDate());
  if (V.metaType().id() == QMetaType::QDateTime)
    return FormatSettings::DateTimeToStr(V.toDateTime());
  if (V.metaType().id() == QMetaType::Double) return FormatSettings::FloatToStr(V.toDouble());
  return V.toString();
}

void TField::SetAsString(const QString& Value) {
  // An empty text clears numbers and dates; text fields keep it as text.
  if (Value.isEmpty() && !IsTextType(FDataType))
    SetValue(QVariant());
  else
    SetValue(Value);
}

int TField::AsInteger() const {
  const QVariant V = Value();
  // Null reads as 0; a caller that must tell them apart asks IsNull. A value that does not fit
  // throws EConvertError with the field's name: 2.5 is refused, not rounded.
  return VarIsClear(V) ? 0 : CoerceValue(ftInteger, V, FFieldName).toInt();
}

void TField::SetAsInteger(int Value) {
  SetValue(Value);
}

double TField::AsFloat() const {
  const QVariant V = Value();
  return VarIsClear(V) ? 0.0 : CoerceValue(ftFloat, V, FFieldName).toDouble();
}

void TField::SetAsFloat(double Value) {
  SetValue(Value);
}

bool TField::AsBoolean() const {
  const QVariant V = Value();
  return VarIsClear(V) ? false : CoerceValue(ftBoolean, V, FFieldName).toBool();
}

void TField::SetAsBoolean(bool Value) {
  SetValue(Value);
}

QDateTime TField::AsDateTime() const {
  const QVariant V = Value();
  // Null gives an invalid QDateTime, so test isValid before using the result.
  return VarIsClear(V) ? QDateTime() : CoerceValue(ftDateTime, V, FFieldName).toDateTime();
}

void TField::SetAsDateTime(const QDateTime& Value) {
  SetValue(Value);
}

TCurrency TField::AsCurrency() const {
  const QVariant V = Value();
  return VarIsClear(V) ? TCurrency() : CoerceValue(ftCurrency, V, FFieldName).value<TCurrency>();
}

void TField::SetAsCurrency(TCurrency Value) {
  SetValue(QVariant::fromValue(Value));
}

QString TField::DisplayText() const {
  return FormatValue(Value());
}

QString TField::ShownText(const QVariant& V) const {
  // Null is left to FormatValue and shows as empty text, not as a zero amount.
  if ((FDataType == ftCurrency || FDataType == ftBCD) && FDisplayFormat.isEmpty() && !VarIsClear(V))
    return FormatSettings::MoneyText(V.value<TCurrency>().ToDouble());
  return FormatValue(V);
}

// V should already have the field's storage type, since the branches read it by FDataType without
// coercing it.
QString TField::FormatValue(const QVariant& V) const {
  if (VarIsClear(V)) return QString();
  switch (FDataType) {
  case ftSmallint:
  case ftInteger:
  case ftLargeint:
    if (!FDisplayFormat.isEmpty()) return FormatSettings::FormatFloat(FDisplayFormat, V.toDouble());
    return V.toString();
  case ftFloat:
    if (!FDisplayFormat.isEmpty()) return FormatSettings::FormatFloat(FDisplayFormat, V.toDouble());
    return FormatSettings::FloatToStr(V.toDouble());
  case ftCurrency:
  case ftBCD: {
    const TCurrency C = V.value<TCurrency>();
    if (!FDisplayFormat.isEmpty()) return FormatSettings::FormatFloat(FDisplayFormat, C.ToDouble());
    return FormatSettings::FloatToStr(C.ToDouble());
  }
  case ftDate:
    // The formatter is given a date with a time, so the day is passed as its first moment.
    if (!FDisplayFormat.isEmpty())
      return FormatSettings::FormatDateTime(FDisplayFormat, V.toDate().startOfDay());
    return FormatSettings::DateToStr(V.toDate());
  case ftDateTime:
    if (!FDisplayFormat.isEmpty())
      return FormatSettings::FormatDateTime(FDisplayFormat, V.toDateTime());
    return FormatSettings::DateTimeToStr(V.toDateTime());
  case ftTime:
    // DisplayFormat has no effect on times; nine o'clock shows as "9:00:00".
    return V.toTime().toString(QStringLiteral("H:mm:ss"));
  case ftBoolean: {
    const QString Values = FDisplayValues.isEmpty() ? QStringLiteral("Да;Нет") : FDisplayValues;
    const QStringList Parts = Values.split(QLatin1Char(';'));
    // value() returns an empty string for a missing part, so display values of just "Да" show
    // false as blank.
    return V.toBool() ? Parts.value(0) : Parts.value(1);
  }
  case ftBlob:
    return QStringLiteral("(BLOB)");
  default:
    return V.toString();
  }
}
