#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDBGrid;
class TDataSet;
class TDataSource;

/// "Загрузить отчёт об оборудовании": the report a computer's `lshw -json`
/// wrote, set against the device's components — what would be added, what
/// is there, what changes model, what the report lacks — before anything is
/// written; "Записать" then writes it in one transaction.
class THardwareReportDG : public QDialog {
  Q_OBJECT
public:
  THardwareReportDG(int Device, const QString& Title, QWidget* Parent = nullptr);

  QLineEdit* edFile;
  QPushButton *btRead, *btBrowse, *btWrite;
  QCheckBox* cbCreate;
  QLabel* laSummary;
  TDataSet *taCheck, *spWrite;
  TDataSource* dsCheck;
  TDBGrid* grCheck;

private:
  void Read();
  void Check();
  void Write();

  int FDevice;
  QString FRows; // the report's parts as the database takes them
  int FRefused = 0, FChanges = 0;
};
