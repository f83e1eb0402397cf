#pragma once

#include "Arguments.h"
#include "DataSet.h"
#include "DialogRegistry.h"

#include <QDialog>
#include <QVariant>

class QHBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TDBGrid;
class TDataSource;
class TField;

/// Where a list stands after its current entry is deleted.
enum TAfterDelete {
  adPrior, ///< on the entry before it
  adNext,  ///< on the entry after it
  adStay   ///< where the data set's own delete left it
};

/// How a list deletes its current entry.
struct TListDelete {
  /// The table deleted from by key; empty: the data set deletes its own row.
  QString Table;
  /// The table's key column; "*": named like the key field.
  QString KeyColumn = QStringLiteral("*");
  /// Whether the database's delete rules are asked before the user is.
  bool AskRules = false;
  TAfterDelete After = adPrior;
  /// The question, %1 the entry's name; empty: the common one.
  QString Question;
};

/// The base of the catalogue lists: a read-only grid over the list data set
/// taList, add, change and delete buttons, and two modes: browsing, and
/// picking, in which "Выбрать" writes the chosen entry's key into a field of
/// the caller's record. On closing it remembers the key of the entry that was
/// current. Adding, changing, deleting and re-reading follow one protocol
/// over the key and name fields; a list supplies its editor and its rules.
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
  /// The ordering buttons of a list kept in the user's own order; none otherwise.
  QToolButton* btUp = nullptr;
  QToolButton* btDown = nullptr;
  TDataSet* spMove = nullptr;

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
  /// Re-reads the list standing on the key (none: the current entry), sets
  /// the return field and shows the dialog modally.
  bool RunAt(const QVariant& Key, TField* Back);

  /// Reopens the list standing on the key; no key (-1, an empty text or
  /// none): on the entry that was current.
  void Requery(const QVariant& Key);
  /// The current entry's key; none when the list is empty or has no key field.
  QVariant CurrentKey() const;

protected:
  /// Names the list data set and what it reads.
  void SetList(const QString& Name, const QString& Command, TCommandType Type);
  /// The key and name fields of the protocol, and how an entry is deleted.
  void SetProtocol(const QString& KeyField, const QString& NameField, const TListDelete& Delete);
  /// "История" in the grid's menu: the history of the current entry, a row
  /// of Table by the key field (set by SetProtocol for a list that deletes
  /// by table).
  void SetHistory(const QString& Table);
  /// Adds "up" and "down", which move the current entry one place through
  /// the procedure (key, direction).
  void SetOrdering(const char* Procedure);
  /// The list's arguments for each re-read.
  virtual TArgs ListArgs() const { return {}; }
  /// Runs the editor on the entry (none: a new one); the saved entry's key,
  /// none when the editor was cancelled.
  virtual QVariant EditEntry(const QVariant& /*Key*/) { return {}; }

  /// Whether the derived dialog handles "Выбрать" (only then can it be enabled).
  virtual bool HasBackHandler() const { return !FKeyField.isEmpty(); }
  virtual void InsertClicked();
  virtual void EditClicked();
  virtual void DeleteClicked();
  virtual void FindClicked() {}
  /// "Выбрать": by default writes the current entry's key (the key field, or the first column).
  virtual void BackClicked();
  /// Enables the buttons from the list's state; derived dialogs may add rules.
  virtual void UpdateButtons();

  /// The row above the grid for the derived dialog's controls, and the button row.
  QHBoxLayout* TopBar() const { return FTopBar; }
  QHBoxLayout* ButtonBar() const { return FButtons; }
  void done(int Result) override;

private:
  TDataSet* List() const;
  void EditAt(const QVariant& Key);
  void Move(int Direction);

  QString FKeyField, FNameField;
  TListDelete FDelete;
  TField* FField = nullptr;
  bool FVisual = true;
  int FTag = 0;
  QHBoxLayout* FTopBar;
  QHBoxLayout* FButtons;
};

/// A catalogue list with the usual openings: its one dialog, and the list
/// at a key (-1: the entry current when it last closed) picking into Back.
template <class TList> class TCatalogueListDG : public TBASEListDG {
public:
  static TList* Instance() { return SingleDialog<TList>(); }
  static bool Run(int ID, TField* Back) { return Instance()->RunAt(ID, Back); }
};
