#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolBar;
class TDBGrid;
class TDataSet;
class TDataSource;

/// "Журнал изменений": the register's history, newest first, read a page at
/// a time as the grid scrolls; filtered by period, person, kind of object
/// and text ("ё" as "е"), with the jump to the object where it still exists.
class TJournalFM : public QWidget {
  Q_OBJECT
public:
  explicit TJournalFM(QWidget* Parent = nullptr);

  /// "Найти": the entries the filters select.
  void Refresh();
  void UpdateActions();

  QToolBar* tbJournal;
  QAction *acFind, *acGoObject, *acDeleted;
  QCheckBox *cbFrom, *cbTo;
  QDateEdit *edFrom, *edTo;
  QLineEdit *edUser, *edText;
  QComboBox* cbKind;
  TDBGrid* grJournal;
  TDataSet *taJournal, *taExists;
  TDataSource* dsJournal;

private:
  void GoObject();
  bool CanGo() const;
};
