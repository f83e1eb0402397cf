#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TDataSet;
class TDataSource;

/// "Удалённые": the objects deleted within the retention period, newest
/// first — when, by whom, what — and "Восстановить", which puts the selected
/// one back with its key where it stood, or where the user chooses when that
/// place is gone.
class TDeletedDG : public QDialog {
  Q_OBJECT
public:
  explicit TDeletedDG(QWidget* Parent = nullptr);

  /// Reads the list anew.
  void Refresh();

  TDataSet *taDeleted, *spPlace, *spRestore;
  TDataSource* dsDeleted;
  TDBGrid* grDeleted;
  QPushButton* btRestore;

Q_SIGNALS:
  /// An object came back (its name).
  void Restored(const QString& Name);

private:
  void Restore();
  void UpdateActions();
};

/// The choice of a new place for an object whose place is gone: a
/// department ('D'), a workplace ('W') or a device ('V'), found by a part of
/// its path; where the object may stand nowhere, that is offered too.
class TRestorePlaceDG : public QDialog {
  Q_OBJECT
public:
  TRestorePlaceDG(char Letter, bool Optional, const QString& Name, QWidget* Parent = nullptr);

  /// The chosen place's key, 0 for none, -1 when nothing was chosen.
  int Place() const;

  QLineEdit* edFind;
  QCheckBox* cbNowhere;
  TDataSet* taPlaces;
  TDataSource* dsPlaces;
  TDBGrid* grPlaces;
  QPushButton* btOk;

private:
  void Find();
  void UpdateActions();
  char FLetter;
  bool FOptional;
};

/// Shows "Удалённые" modally.
void ShowDeleted(QWidget* Parent);
