/*
 * Shows fields of a data set's current record in Qt input boxes and writes the user's entries
 * back. A change of data arrives through the link's OnDataChange, which refills the box; an entry
 * is compared with the field, and only if it differs is FLink.Edit() asked and, on success, the
 * field set. In the boxes that write, FShowing keeps the two directions apart: it is raised while
 * code fills a box and while an edit starts. The lookup box also listens to a pick list through a
 * second link, and without a data source keeps its own key.
 */
#include "DBControls.h"

#include "DBMemo.h"
#include "DataLink.h"
#include "DataSet.h"
#include "DataSource.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

/// Keeps a box's text within its field's size in characters: longer input
/// is cut at a character's end, so a box never holds half a character.
class TTextSizeValidator : public QValidator {
public:
  using QValidator::QValidator;
  // The limit in characters, renewed by TDBEdit::ShowValue for the field shown; 0 means no limit.
  qsizetype FSize = 0;
  State validate(QString& Input, int& Pos) const override {
    if (FSize > 0 && TextLength(Input) > FSize) {
      Input = TextLeft(Input, FSize);
      // The caret must stay inside the shortened text: at 9 over a text cut to 5 units, it moves
      // to 5.
      Pos = std::min(Pos, int(Input.size()));
    }
    return Acceptable;
  }
};

// --- TDBEdit -------------------------------------------------------------------

TDBEdit::TDBEdit(QWidget* Parent) : QLineEdit(Parent) {
  FSizeGuard = new TTextSizeValidator(this);
  setValidator(FSizeGuard);
  FLink.OnDataChange = [this] { ShowValue(); };
  FLink.OnUpdateData = [this] { WriteValue(); };
  // textEdited comes from the user's editing and not from setText, so filling the box does not
  // write back. Each keystroke goes to the field at once.
  connect(this, &QLineEdit::textEdited, this, [this] { WriteValue(); });
}

void TDBEdit::ShowValue() {
  if (FShowing) return;
  FShowing = true;
  TField* F = Field();
  // The limit is set before the text because setText runs the validator, which would otherwise cut
  // by the previous field's size.
  FSizeGuard->FSize = F && IsTextType(F->DataType()) ? F->Size() : 0;
  const QString Text = F ? F->AsString() : QString();
  // An equal text is not set again: setText would move the caret to the end and drop the undo
  // history while the user types.
  if (Text != text()) setText(Text);
  // The box is disabled only when it has a source but no field; with no source at all it works as
  // a plain edit.
  setEnabled(F != nullptr || !FLink.DataSource());
  FShowing = false;
}

void TDBEdit::WriteValue() {
  TField* F = Field();
  const QString Text = text();
  if (FShowing || !F || isReadOnly() || F->AsString() == Text) return;
  // Starting the edit refreshes the controls with the stored value; the
  // user's text must survive that.
  FShowing = true;
  const bool Editing = FLink.Edit();
  FShowing = false;
  if (Editing) {
    F->SetAsString(Text);
    // If storing the value made the box show another form of it, the typed text is put back so
    // that the user can go on typing.
    if (text() != Text) setText(Text);
  }
}

// --- TDBText -------------------------------------------------------------------

TDBText::TDBText(QWidget* Parent) : QLineEdit(Parent) {
  setReadOnly(true);
  setFocusPolicy(Qt::NoFocus);
  QPalette P = palette();
  P.setColor(QPalette::Base, P.color(QPalette::Button));
  setPalette(P);
  // This needs no FShowing, since nothing in the box writes to the field.
  FLink.OnDataChange = [this] {
    setText(FLink.Field() ? FLink.Field()->DisplayText() : QString());
  };
}

// --- TDBCheckBox ---------------------------------------------------------------

TDBCheckBox::TDBCheckBox(const QString& Text, QWidget* Parent) : QCheckBox(Text, Parent) {
  FLink.OnDataChange = [this] {
    if (FShowing) return;
    FShowing = true;
    setChecked(FLink.Field() && FLink.Field()->AsBoolean());
    FShowing = false;
  };
  // toggled also fires when code sets the tick, hence the FShowing test.
  connect(this, &QCheckBox::toggled, this, [this](bool Checked) {
    TField* F = FLink.Field();
    if (FShowing || !F || F->AsBoolean() == Checked) return;
    FShowing = true;
    const bool Editing = FLink.Edit();
    FShowing = false;
    // A refused edit turns the tick back, which fires toggled again. With the field false and a
    // refused tick, the second call brings false, equals the field and stops there.
    if (Editing)
      F->SetAsBoolean(Checked);
    else
      setChecked(!Checked);
  });
}

// --- TDBComboBox ---------------------------------------------------------------

TDBComboBox::TDBComboBox(QWidget* Parent) : QComboBox(Parent) {
  FLink.OnDataChange = [this] { ShowValue(); };
  connect(this, &QComboBox::activated, this, [this](int Index) { WriteValue(Index); });
}

// Values runs parallel to Items. When it is empty, the first character of each item serves as its
// value. ShowValue is called after the flag is lowered, as it would return at once under it.
void TDBComboBox::SetItems(const QStringList& Items, const QVariantList& Values) {
  FShowing = true;
  clear();
  addItems(Items);
  FValues = Values;
  FShowing = false;
  ShowValue();
}

void TDBComboBox::ShowValue() {
  if (FShowing) return;
  FShowing = true;
  TField* F = FLink.Field();
  int Index = -1;
  if (F && !F->IsNull()) {
    for (int I = 0; I < count() && Index < 0; ++I) {
      // Only first characters are compared: an item "A - open" is chosen for a field holding "A".
      // The first match wins.
      if (FValues.isEmpty()) {
        if (itemText(I).left(1) == F->AsString().left(1)) Index = I;
      } else if (VarSameValue(FValues.value(I), F->Value())) {
        Index = I;
      }
    }
  }
  setCurrentIndex(Index);
  FShowing = false;
}

void TDBComboBox::WriteValue(int Index) {
  TField* F = FLink.Field();
  if (FShowing || !F || Index < 0) return;
  const QVariant Value =
      FValues.isEmpty() ? QVariant(itemText(Index).left(1)) : FValues.value(Index);
  if (VarSameValue(F->Value(), Value)) return;
  FShowing = true;
  const bool Editing = FLink.Edit();
  FShowing = false;
  if (Editing) F->SetValue(Value);
  // Showing the field again puts the earlier item back when the edit was refused.
  ShowValue();
}

// --- TDBDateEdit ---------------------------------------------------------------

namespace {
// The box shows its special (blank) text at this date: the empty date.
const QDate EmptyDate(1900, 1, 1);
} // namespace

TDBDateEdit::TDBDateEdit(QWidget* Parent) : QDateEdit(Parent) {
  setCalendarPopup(true);
  setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // Qt shows the special text only at the minimum date, so the two must stay the same date.
  // Earlier dates cannot be entered, and 1 January 1900 itself counts as empty.
  setMinimumDate(EmptyDate);
  setSpecialValueText(QStringLiteral(" "));
  setDate(EmptyDate);
  FLink.OnDataChange = [this] { ShowValue(); };
  // ValueChanged goes out for dates set by code too, and after the field is written, so a listener
  // reads the date that stood after a refused edit.
  connect(this, &QDateEdit::dateChanged, this, [this] {
    if (!FShowing) WriteValue();
    Q_EMIT ValueChanged(Value());
  });
}

QDate TDBDateEdit::Value() const {
  return date() == EmptyDate ? QDate() : date();
}

void TDBDateEdit::SetValue(const QDate& Date) {
  setDate(Date.isValid() ? Date : EmptyDate);
}

void TDBDateEdit::keyPressEvent(QKeyEvent* Event) {
  // Backspace clears the whole date only in the day section of a filled box; elsewhere it edits as
  // usual.
  if (Event->key() == Qt::Key_Delete || (Event->key() == Qt::Key_Backspace && Value().isValid() &&
                                         currentSection() == QDateTimeEdit::DaySection)) {
    SetValue(QDate());
    return;
  }
  QDateEdit::keyPressEvent(Event);
}

void TDBDateEdit::ShowValue() {
  if (FShowing) return;
  FShowing = true;
  TField* F = FLink.Field();
  SetValue(F && !F->IsNull() ? F->AsDateTime().date() : QDate());
  FShowing = false;
}

void TDBDateEdit::WriteValue() {
  TField* F = FLink.Field();
  if (!F) return;
  const QDate D = Value();
  // Only days are compared, so a field holding 14:30 of the day shown is left alone. A different
  // day is stored with the time at the start of that day.
  const QDate Old = F->IsNull() ? QDate() : F->AsDateTime().date();
  if (D == Old) return;
  FShowing = true;
  const bool Editing = FLink.Edit();
  FShowing = false;
  if (!Editing) {
    ShowValue();
    return;
  }
  if (!D.isValid())
    F->Clear();
  else if (F->DataType() == ftDate)
    F->SetValue(D);
  else
    F->SetAsDateTime(D.startOfDay());
}

// --- TDBLookupComboBox ---------------------------------------------------------

/// Rebuilds the box's items whenever the pick list is reloaded.
class TDBLookupComboBox::TListLink : public TDataLink {
public:
  explicit TListLink(TDBLookupComboBox* Box) : FBox(Box) {}
  void ActiveChanged() override { FBox->Reload(); }
  void DataSetChanged() override { FBox->Reload(); }
  void EndReset() override { FBox->Reload(); }

private:
  TDBLookupComboBox* FBox;
};

TDBLookupComboBox::TDBLookupComboBox(QWidget* Parent)
    : QComboBox(Parent), FListLink(std::make_unique<TListLink>(this)) {
  // By default Qt adds a typed text as a new item on Enter, which would put the items out of step
  // with FKeys.
  setInsertPolicy(QComboBox::NoInsert);
  FLink.OnDataChange = [this] { ShowValue(); };
  connect(this, &QComboBox::activated, this, [this](int Index) { Chosen(Index); });
}

// Defined here, where TListLink is complete, as the unique_ptr needs for deleting it.
TDBLookupComboBox::~TDBLookupComboBox() = default;

void TDBLookupComboBox::SetListSource(TDataSource* Source, const QString& KeyField,
                                      const QString& ListField) {
  FKeyField = KeyField;
  FListField = ListField;
  // The field names are set first because Reload looks the fields up by them, and the link may
  // call it on getting its source.
  FListLink->SetDataSource(Source);
  Reload();
}

void TDBLookupComboBox::SetAllowTyping(bool Value) {
  setEditable(Value);
  if (Value) {
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
      const QString Typed = lineEdit()->text().trimmed();
      FUnmatched.clear();
      // An emptied text does not clear the choice; the current one is shown again. Otherwise the
      // first item beginning with the text is taken, in any case: "lon" picks "London".
      if (Typed.isEmpty()) {
        if (KeyValue().isValid()) ShowValue();
        return;
      }
      for (int I = 0; I < count(); ++I)
        if (itemText(I).startsWith(Typed, Qt::CaseInsensitive)) {
          setCurrentIndex(I);
          Chosen(I);
          return;
        }
      // Nothing matches: the text stays for the user to mend, and the
      // earlier choice does not stand behind a text that says otherwise.
      if (FLink.DataSource()) {
        // The record counts as changed: the editor's save is where the
        // user learns that the text names nothing.
        FShowing = true;
        FLink.Edit();
        FShowing = false;
      }
      Write(QVariant());
      // This must follow Write, which can end in ShowValue, and that clears both FUnmatched and
      // the text.
      FUnmatched = Typed;
      setEditText(Typed);
    });
  }
}

// Items and FKeys are filled together, so one index serves both. A closed list or a missing field
// leaves the box empty, and the flag keeps the refilling from being taken for a choice.
void TDBLookupComboBox::Reload() {
  FShowing = true;
  clear();
  FKeys.clear();
  TDataSet* L = FListLink->DataSource() ? FListLink->DataSource()->DataSet() : nullptr;
  TField* Key = L && L->Active() ? L->FindField(FKeyField) : nullptr;
  TField* Shown = L && L->Active() ? L->FindField(FListField) : nullptr;
  if (Key && Shown)
    for (int R = 0; R < L->RecordCount(); ++R) {
      addItem(L->RowDisplayText(R, Shown->Index()));
      FKeys.append(L->RowValue(R, Key->Index()));
    }
  FShowing = false;
  ShowValue();
}

// An invalid QVariant means that nothing is chosen, both for a Null field and for an unbound box.
QVariant TDBLookupComboBox::KeyValue() const {
  if (FLink.DataSource()) {
    TField* F = FLink.Field();
    return F && !F->IsNull() ? F->Value() : QVariant();
  }
  return FOwnValue;
}

void TDBLookupComboBox::SetKeyValue(const QVariant& Key) {
  if (FLink.DataSource()) {
    Write(Key);
    return;
  }
  FOwnValue = VarIsClear(Key) ? QVariant() : Key;
  ShowValue();
  Q_EMIT KeyValueChanged();
}

void TDBLookupComboBox::ShowValue() {
  if (FShowing) return;
  FShowing = true;
  FUnmatched.clear();
  const QVariant Key = KeyValue();
  int Index = -1;
  // A key absent from the list leaves the index at -1: the box is blank though the field keeps its
  // value.
  for (int I = 0; I < FKeys.size() && Index < 0 && Key.isValid(); ++I)
    if (VarSameValue(FKeys[I], Key)) Index = I;
  setCurrentIndex(Index);
  if (Index < 0 && isEditable()) setEditText(QString());
  // The pick list's current row follows the box, as its other users expect.
  if (Index >= 0) SyncListRecord();
  FShowing = false;
  // Sent after each refresh, even if the key is the same as before.
  Q_EMIT KeyValueChanged();
}

void TDBLookupComboBox::SyncListRecord() {
  TDataSet* L = FListLink->DataSource() ? FListLink->DataSource()->DataSet() : nullptr;
  const QVariant Key = KeyValue();
  if (L && L->Active() && Key.isValid()) L->Locate(FKeyField, Key);
}

void TDBLookupComboBox::Chosen(int Index) {
  if (FShowing || Index < 0 || Index >= FKeys.size()) return;
  Write(FKeys[Index]);
}

void TDBLookupComboBox::Write(const QVariant& Key) {
  if (!FLink.DataSource()) {
    FOwnValue = VarIsClear(Key) ? QVariant() : Key;
    ShowValue();
    return;
  }
  TField* F = FLink.Field();
  if (!F) return;
  // A cleared key equals a Null field, so clearing an empty field starts no edit; the box is only
  // refreshed, which also completes a partly typed text.
  const bool Same = VarIsClear(Key) ? F->IsNull() : VarSameValue(F->Value(), Key);
  if (Same) {
    ShowValue();
    return;
  }
  FShowing = true;
  const bool Editing = FLink.Edit();
  FShowing = false;
  if (Editing) {
    if (VarIsClear(Key))
      F->Clear();
    else
      F->SetValue(Key);
  }
  ShowValue();
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* Event) {
  // The key press is not passed on, so in a box that allows typing Delete clears the choice
  // instead of one character.
  if (FDeleteClears && Event->key() == Qt::Key_Delete) {
    Write(QVariant());
    return;
  }
  QComboBox::keyPressEvent(Event);
}

void BindControl(QWidget* Control, TDataSource* Source, const QString& Field) {
  // The generic lambda is compiled for each class in turn, so they need only the same two setters.
  // A control of another class is left as it is.
  auto Bind = [&](auto* C) {
    C->SetDataSource(Source);
    C->SetDataField(Field);
    return true;
  };
  if (auto* L = qobject_cast<TDBLookupComboBox*>(Control))
    Bind(L);
  else if (auto* E = qobject_cast<TDBEdit*>(Control))
    Bind(E);
  else if (auto* T = qobject_cast<TDBText*>(Control))
    Bind(T);
  else if (auto* C = qobject_cast<TDBComboBox*>(Control))
    Bind(C);
  else if (auto* X = qobject_cast<TDBCheckBox*>(Control))
    Bind(X);
  else if (auto* D = qobject_cast<TDBDateEdit*>(Control))
    Bind(D);
  else if (auto* M = qobject_cast<TDBMemo*>(Control))
    Bind(M);
}
