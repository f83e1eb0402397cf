/*
 * Links a text box and a field both ways: a data change fills the box, and a text change or an
 * update request writes the field.
 */
#include "DBMemo.h"

#include "DataSet.h"

TDBMemo::TDBMemo(QWidget* Parent) : QPlainTextEdit(Parent) {
  FLink.OnDataChange = [this] { ShowValue(); };
  FLink.OnUpdateData = [this] { WriteValue(); };
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!FShowing && !isReadOnly()) WriteValue();
  });
}

void TDBMemo::ShowValue() {
  if (FShowing) return;
  // setPlainText emits textChanged; the flag keeps a value just shown from being written back as
  // an edit.
  FShowing = true;
  const QString Text = Field() ? Field()->AsString() : QString();
  if (Text != toPlainText()) setPlainText(Text);
  FShowing = false;
}

void TDBMemo::WriteValue() {
  TField* F = Field();
  if (!F || isReadOnly() || F->AsString() == toPlainText()) return;
  if (FLink.Edit()) F->SetAsString(toPlainText());
}
