/*
 * Holds a command's parameters in order and finds them by name; a value is stored as given and
 * converted to the declared type only when BoundValue is asked for it.
 */
#include "Parameter.h"

#include "Exceptions.h"
#include "Variant.h"

void TParameter::Clear() {
  FValue = QVariant();
}

bool TParameter::IsNull() const {
  return VarIsClear(FValue);
}

QVariant TParameter::BoundValue() const {
  // Without a declared type there is nothing to convert to.
  if (FDataType == ftUnknown) return VarIsClear(FValue) ? VarNull() : FValue;
  return CoerceValue(FDataType, FValue, FName);
}

TParameter& TParameters::Add(const TParameter& Parameter) {
  FItems.append(Parameter);
  // Good only until the list grows again, which may move its items.
  return FItems.last();
}

TParameter* TParameters::FindParam(const QString& Name) {
  for (TParameter& P : FItems)
    if (P.Name().compare(Name, Qt::CaseInsensitive) == 0) return &P;
  return nullptr;
}

const TParameter* TParameters::FindParam(const QString& Name) const {
  return const_cast<TParameters*>(this)->FindParam(Name);
}

TParameter& TParameters::ParamByName(const QString& Name) {
  if (TParameter* P = FindParam(Name)) return *P;
  throw EDatabaseError(QStringLiteral("Параметр «%1» не найден.").arg(Name));
}
