#pragma once

#include "FieldDataLink.h"

#include <QString>

class TDataSource;

/// What every control bound to a field has: the link to the field, the calls
/// that bind it, and the mark that the control is showing the field's value,
/// so that the change it makes to itself is not written back.
class TFieldControl {
public:
  void SetDataSource(TDataSource* Source) { FLink.SetDataSource(Source); }
  void SetDataField(const QString& Name) { FLink.SetFieldName(Name); }
  TField* Field() const { return FLink.Field(); }
  const QString& DataField() const { return FLink.FieldName(); }

protected:
  TFieldDataLink FLink;
  bool FShowing = false;
};
