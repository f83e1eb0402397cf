#pragma once

#include "ImportMapping.h"
#include "KovraCsv.h"

#include <QWizard>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TDBGrid;
class TDataSet;
class TDataSource;

/// "Импорт из таблицы": a spreadsheet saved as CSV brought into the
/// register in three steps — the file (its encoding and delimiter read from
/// it, its first rows shown), the columns (each given a field of the
/// register, guessed from the headings and remembered for them; whether
/// missing catalogue entries may be added), and the check: a dry run that
/// says of every row what the import would do. "Импортировать" is offered
/// only when no row is refused, and does all or nothing.
class TImportDG : public QWizard {
  Q_OBJECT
public:
  enum TPage { pgFile, pgColumns, pgCheck };

  explicit TImportDG(QWidget* Parent = nullptr);

  // The file step.
  QLineEdit* edFile;
  QPushButton* btBrowse;
  QLabel* laFormat;
  QTableWidget* grPreview;
  // The columns step.
  QTableWidget* grMapping;
  QCheckBox* cbCreate;
  // The check step.
  QLabel* laSummary;
  TDataSet *taCheck, *spImport;
  TDataSource* dsCheck;
  TDBGrid* grCheck;

  /// The file that was read, or an empty table.
  const TCsvTable& Table() const { return FTable; }

Q_SIGNALS:
  /// The import was done (its summary).
  void Imported(const QString& Summary);

private:
  void ReadFile();
  void ShowColumns();
  QStringList Mapping() const;
  bool CheckMapping();
  void Check();
  bool Import();
  QString Source() const;

  QList<TImportField> FFields;
  TCsvTable FTable;
  QString FRead; // the file FTable came from
  int FRefused = 0;
  bool FChecked = false;
};
