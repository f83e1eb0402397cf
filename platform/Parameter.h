#pragma once

#include "FieldType.h"

#include <QList>
#include <QString>
#include <QVariant>

enum TParamDirection { pdInput, pdOutput, pdInputOutput, pdReturnValue };

/// One parameter of a command: a ":Name" of a query, or a procedure's "@Name".
class TParameter {
public:
  TParameter() = default;
  TParameter(const QString& Name, TFieldType DataType, TParamDirection Direction, int Size = 0)
      : FName(Name), FDataType(DataType), FDirection(Direction), FSize(Size) {}

  const QString& Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Type) { FDataType = Type; }
  TParamDirection Direction() const { return FDirection; }
  int Size() const { return FSize; }

  /// The value; Null until assigned.
  const QVariant& Value() const { return FValue; }
  void SetValue(const QVariant& Value) { FValue = Value; }
  void Clear();
  bool IsNull() const;

  /// The value brought to the parameter's type, for binding; throws
  /// EConvertError when it does not convert.
  QVariant BoundValue() const;

private:
  QString FName;
  TFieldType FDataType = ftUnknown;
  TParamDirection FDirection = pdInput;
  int FSize = 0;
  QVariant FValue;
};

/// The ordered parameters of a command.
class TParameters {
public:
  int Count() const { return int(FItems.size()); }
  TParameter& operator[](int Index) { return FItems[Index]; }
  const TParameter& operator[](int Index) const { return FItems[Index]; }
  TParameter& Add(const TParameter& Parameter);
  void Clear() { FItems.clear(); }
  /// The parameter of that name (case ignored); nullptr when absent.
  TParameter* FindParam(const QString& Name);
  const TParameter* FindParam(const QString& Name) const;
  /// Throws EDatabaseError when absent.
  TParameter& ParamByName(const QString& Name);
  const QList<TParameter>& Items() const { return FItems; }

private:
  QList<TParameter> FItems;
};
