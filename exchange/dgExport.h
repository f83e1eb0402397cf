#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;
class TDataSet;

/// "Выгрузить реестр": the whole register in the import's form — one file
/// of every object, or a file per level (catalogues, departments,
/// workplaces, devices, components) in a folder, numbered in the order they
/// are to be imported — so that importing it into an empty register makes
/// the same register again.
class TExportDG : public QDialog {
  Q_OBJECT
public:
  explicit TExportDG(QWidget* Parent = nullptr);

  QRadioButton *rbFlat, *rbLevels;
  QLineEdit* edTarget;
  QPushButton *btBrowse, *btOk;
  TDataSet* taExport;

  /// The files written by the last export.
  const QStringList& Written() const { return FWritten; }

private:
  void Export();
  QStringList FWritten;
};
