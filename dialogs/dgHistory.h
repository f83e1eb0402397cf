#pragma once

#include <QDialog>

class QAction;
class TDBGrid;
class TDataSet;
class TDataSource;

/// "История": the changes of one object, newest first, a row per changed
/// field — when, who, what was done, the field, what it was and became. The
/// grid copies and saves as every grid does.
class THistoryDG : public QDialog {
  Q_OBJECT
public:
  /// The history of the row `Key` of `Table`; `Name` says whose it is.
  THistoryDG(const QString& Table, const QVariant& Key, const QString& Name,
             QWidget* Parent = nullptr);

  TDataSet* taHistory;
  TDataSource* dsHistory;
  TDBGrid* grHistory;
};

/// Shows the history of a row modally; a failed read says why.
void ShowHistory(QWidget* Parent, const QString& Table, const QVariant& Key, const QString& Name);

/// "История" in a grid's menu: the history of the grid's current row, the
/// row of Table whose key the field KeyField holds, named by NameField.
QAction* AddHistoryAction(TDBGrid* Grid, const QString& Table, const QString& KeyField,
                          const QString& NameField);
