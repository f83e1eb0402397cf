#pragma once

// Data-aware controls: each shows a field of its data source's current
// record, follows the data when it changes, and writes the field when the
// user changes the control, putting the data set into editing.

#include "FieldControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QVariant>
#include <memory>

class TDataSource;

/// A one-line edit bound to a field; its length is limited to the field's size.
class TDBEdit : public QLineEdit, public TFieldControl {
  Q_OBJECT
public:
  explicit TDBEdit(QWidget* Parent = nullptr);

private:
  void ShowValue();
  void WriteValue();
  class TTextSizeValidator* FSizeGuard;
};

/// A read-only box showing a field's text, as the grids show it.
class TDBText : public QLineEdit, public TFieldControl {
  Q_OBJECT
public:
  explicit TDBText(QWidget* Parent = nullptr);
};

/// A check box bound to a Boolean field.
class TDBCheckBox : public QCheckBox, public TFieldControl {
  Q_OBJECT
public:
  explicit TDBCheckBox(const QString& Text = QString(), QWidget* Parent = nullptr);
};

/// A drop-down list whose items stand for stored values ("Хранится" → 2),
/// or, with no values given, whose item's first character is stored ("D: Устройства" → "D").
class TDBComboBox : public QComboBox, public TFieldControl {
  Q_OBJECT
public:
  explicit TDBComboBox(QWidget* Parent = nullptr);
  /// The items and the value each one stores.
  void SetItems(const QStringList& Items, const QVariantList& Values = {});

private:
  void ShowValue();
  void WriteValue(int Index);
  QVariantList FValues;
};

/// A date box bound to a date field; an empty box is Null (the Delete key empties it).
class TDBDateEdit : public QDateEdit, public TFieldControl {
  Q_OBJECT
public:
  explicit TDBDateEdit(QWidget* Parent = nullptr);
  /// The shown date; invalid when the box is empty.
  QDate Value() const;
  void SetValue(const QDate& Date);

Q_SIGNALS:
  void ValueChanged(const QDate& Date);

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void ShowValue();
  void WriteValue();
};

/// A box that chooses a key from a pick list: the field holds the key, the
/// box shows the list row's text. It shows nothing when the key is not in the
/// list. Typing may be allowed (a typed text chooses the first row that
/// starts with it; a text none starts with stays as typed, see
/// UnmatchedText), and the Delete key may empty the choice.
class TDBLookupComboBox : public QComboBox, public TFieldControl {
  Q_OBJECT
public:
  explicit TDBLookupComboBox(QWidget* Parent = nullptr);
  ~TDBLookupComboBox() override;
  /// The pick list, its key field and the field it shows.
  void SetListSource(TDataSource* Source, const QString& KeyField, const QString& ListField);
  void SetAllowTyping(bool Value);
  void SetDeleteClears(bool Value) { FDeleteClears = Value; }
  /// The chosen key; invalid when nothing is chosen. Without a data field the
  /// box keeps its own value.
  QVariant KeyValue() const;
  void SetKeyValue(const QVariant& Key);
  /// Makes the pick list's current row that of the shown key.
  void SyncListRecord();
  /// Text typed into the box that names no row of the list: it stays in the
  /// box (nothing typed is lost) and chooses nothing; empty when none.
  QString UnmatchedText() const { return FUnmatched; }

Q_SIGNALS:
  /// The key changed (by the user or by the data).
  void KeyValueChanged();

protected:
  void keyPressEvent(QKeyEvent* Event) override;

private:
  void Reload();
  void ShowValue();
  void Chosen(int Index);
  void Write(const QVariant& Key);

  class TListLink;
  std::unique_ptr<TListLink> FListLink;
  QString FKeyField, FListField;
  QVariantList FKeys;
  QVariant FOwnValue;
  QString FUnmatched;
  bool FDeleteClears = false;
};

/// Binds any of the data-aware controls (and TDBMemo) to a field of a data source.
void BindControl(QWidget* Control, TDataSource* Source, const QString& Field);
