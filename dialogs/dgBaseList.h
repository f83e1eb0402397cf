#pragma once

#include <QDialog>
#include <QVariant>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TDBGrid;
class TDataSet;
class TDataSource;
class TField;

/// The base of the catalogue lists: a read-only grid over a list data set,
/// add, change and delete buttons, and two modes: browsing, and picking, in
/// which "Выбрать" writes the chosen entry's key into a field of the caller's
/// record. On closing it remembers the key of the entry that was current.
class TBASEListDG : public QDialog {
  Q_OBJECT
public:
  explicit TBASEListDG(QWidget* Parent = nullptr);
  ~TBASEListDG() override;

  TDBGrid* grList;
  TDataSource* dsList;
  TDataSet* taList;
  QPushButton* btInsert;
  QPushButton* btEdit;
  QToolButton* btDelete;
  QToolButton* btFind;
  QPushButton* btBack;
  QPushButton* btExit;

  /// The return field: none for browsing, a field for picking.
  TField* Field() const { return FField; }
  void SetField(TField* Value);
  /// Writes the value into the return field, putting its data set into editing.
  void SetBackValue(const QVariant& Value);

  bool Visual() const { return FVisual; }
  void SetVisual(bool Value);

  /// The key of the entry that was current when the dialog last closed (0 for none).
  int Tag() const { return FTag; }

  /// Shows the dialog modally; true when "Выбрать" closed it.
  bool ShowModal();

protected:
  /// Whether the derived dialog handles "Выбрать" (only then can it be enabled).
  virtual bool HasBackHandler() const { return false; }
  virtual void InsertClicked() {}
  virtual void EditClicked() {}
  virtual void DeleteClicked() {}
  virtual void FindClicked() {}
  /// "Выбрать": by default writes the current entry's key (first column).
  virtual void BackClicked();
  /// Enables the buttons from the list's state; derived dialogs may add rules.
  virtual void UpdateButtons();

  /// The row above the grid for the derived dialog's controls, and the button row.
  QHBoxLayout* TopBar() const { return FTopBar; }
  QHBoxLayout* ButtonBar() const { return FButtons; }
  void done(int Result) override;

private:
  TField* FField = nullptr;
  bool FVisual = true;
  int FTag = 0;
  QHBoxLayout* FTopBar;
  QHBoxLayout* FButtons;
};
