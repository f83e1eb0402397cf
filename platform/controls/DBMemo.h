#pragma once

#include "FieldControl.h"

#include <QPlainTextEdit>

class TDataSource;

/// A multi-line text box bound to a field: it shows the field's value and,
/// unless read-only, writes the user's text into the field.
class TDBMemo : public QPlainTextEdit, public TFieldControl {
  Q_OBJECT
public:
  explicit TDBMemo(QWidget* Parent = nullptr);

private:
  void ShowValue();
  void WriteValue();
};
