#pragma once

#include "FieldDataLink.h"

#include <QPlainTextEdit>

class TDataSource;

/// A multi-line text box bound to a field: it shows the field's value and,
/// unless read-only, writes the user's text into the field.
class TDBMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TDBMemo(QWidget* Parent = nullptr);

  void SetDataSource(TDataSource* Source) { FLink.SetDataSource(Source); }
  void SetDataField(const QString& Name) { FLink.SetFieldName(Name); }
  TField* Field() const { return FLink.Field(); }

private:
  void ShowValue();
  void WriteValue();

  TFieldDataLink FLink;
  bool FShowing = false;
};
