#pragma once

#include <QDialog>
#include <QHash>

class QGridLayout;
class QLabel;
class QPushButton;
class TDataSet;
class TDataSource;

/// The base of every single-record editor: the record's data set, "Записать"
/// (enabled while the record is being edited or inserted), "Отменить", and
/// "История" (the stored record's changes, for a record of a table).
/// Saving stores empty texts as Null and posts; a save that is refused shows
/// why once and leaves the dialog open with every value as typed, the focus
/// on the field at fault.
class TBaseEditDG : public QDialog {
  Q_OBJECT
public:
  explicit TBaseEditDG(QWidget* Parent = nullptr);
  ~TBaseEditDG() override;

  TDataSet* taData;
  TDataSource* dsData;
  QPushButton* btSave;
  QPushButton* btCancel;
  QPushButton* btHistory;

  /// While false, the controls do not follow the data; true again refreshes them.
  bool Visual() const { return FVisual; }
  void SetVisual(bool Value);

  /// Shows the dialog modally; true when it closed by a successful save.
  bool ShowModal();

protected:
  /// The save of "Записать"; derived dialogs may do more before or after it.
  virtual void Save();
  /// The area for the derived dialog's controls, above the buttons.
  QGridLayout* Controls() const { return FControls; }
  /// A label of the dialog that names a field: messages about the field
  /// (a text too long, for one) call it by this name, not by its column.
  QLabel* Caption(const QString& Text, const char* Field);
  void reject() override;

  /// Puts the focus on the control of the field (or column) Name.
  void FocusField(const QString& Name);

private:
  void DataChanged();
  void OrderFields();

  QGridLayout* FControls;
  QHash<QString, QString> FCaptions; // field → the label the dialog shows for it
  bool FVisual = true;
};
