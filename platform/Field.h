#pragma once

#include "FieldType.h"
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

class TDataSet;

enum TFieldKind { fkData, fkCalculated };

/// One column of a data set, read and written through the data set's current
/// record.
class TField {
public:
  TField(TDataSet* DataSet, const QString& FieldName, TFieldType DataType, int Size,
         TFieldKind Kind);

  TDataSet* DataSet() const { return FDataSet; }
  const QString& FieldName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  int Size() const { return FSize; }
  void SetSize(int Size) { FSize = Size; }
  TFieldKind FieldKind() const { return FKind; }
  bool Calculated() const { return FKind == fkCalculated; }
  /// Position among the data set's fields.
  int Index() const { return FIndex; }

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  /// The caption of the field (its name when none was given).
  QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const QString& Value) { FDisplayLabel = Value; }
  int DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(int Value) { FDisplayWidth = Value; }
  /// A picture for numbers ("#,##0.00") or dates ("dd.mm.yyyy").
  const QString& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const QString& Value) { FDisplayFormat = Value; }
  /// Texts of true and false, "Да;Нет" by default.
  void SetDisplayValues(const QString& Value) { FDisplayValues = Value; }

  // The value in the current record.
  QVariant Value() const;
  void SetValue(const QVariant& Value);
  bool IsNull() const;
  void Clear();
  /// The value the record had when it was read (Null for a new record).
  QVariant OldValue() const;

  QString AsString() const;
  void SetAsString(const QString& Value);
  int AsInteger() const;
  void SetAsInteger(int Value);
  double AsFloat() const;
  void SetAsFloat(double Value);
  bool AsBoolean() const;
  void SetAsBoolean(bool Value);
  QDateTime AsDateTime() const;
  void SetAsDateTime(const QDateTime& Value);
  TCurrency AsCurrency() const;
  void SetAsCurrency(TCurrency Value);

  /// The text shown in grids and display boxes.
  QString DisplayText() const;
  /// The text of any value of this field, formatted as DisplayText formats it.
  QString FormatValue(const QVariant& Value) const;
  /// The text a grid shows: FormatValue's, but money without a format of
  /// the field's own as the reports write it ("257 501,00 ₽").
  QString ShownText(const QVariant& Value) const;

private:
  friend class TDataSet;

  TDataSet* FDataSet;
  QString FFieldName;
  TFieldType FDataType;
  int FSize;
  TFieldKind FKind;
  int FIndex = -1;
  bool FReadOnly = false;
  bool FVisible = true;
  QString FDisplayLabel;
  int FDisplayWidth = 0;
  QString FDisplayFormat;
  QString FDisplayValues;
};
