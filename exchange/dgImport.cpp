/*
 * Leads a CSV file through reading, column mapping and a dry run before its rows are imported.
 * ReadFile fills FTable, ShowColumns and CheckMapping settle the field of each column, and Check
 * and Import send the same rows to the ImportRows procedure, once as a trial and once for real.
 * FRead tells whether the table belongs to the path now typed, while FChecked and FRefused decide
 * whether the last button is enabled. The pages hold no logic of their own: they call back into
 * the wizard through the functions it gives them.
 */
#include "dgImport.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "FieldType.h"
#include "KovraADO.h"
#include "KovraDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Limits only what the first page shows; the check and the import take all rows of FTable.
constexpr int PreviewRows = 20;
// Larger files are no spreadsheet a person keeps; they are refused whole.
constexpr qint64 MaxFileSize = qint64(256) << 20;

} // namespace

/// A step of the wizard: complete when its owner says so; leaving it runs
/// the owner's check.
class TImportPage : public QWizardPage {
public:
  TImportPage(TImportDG* Owner, const QString& Title, const QString& Hint) : QWizardPage(Owner) {
    setTitle(Title);
    setSubTitle(Hint);
  }
  // An unset function means no condition or nothing to do, so a page sets only the hooks it needs.
  std::function<bool()> Complete, Leave;
  std::function<void()> Enter;
  bool isComplete() const override { return !Complete || Complete(); }
  // QWizard calls this when the person presses Next or the final button; false keeps the page
  // open.
  bool validatePage() override { return !Leave || Leave(); }
  // QWizard calls this on the way forward, not on Back, so returning to an earlier step and going
  // on again rebuilds the page that follows.
  void initializePage() override {
    if (Enter) Enter();
  }
  // Complete looks at state QWizard cannot watch, so the buttons are re-evaluated only when this
  // is called. Call it after each change of that state.
  void Changed() { Q_EMIT completeChanged(); }
};

// taCheck and spImport run the same procedure but are separate data sets, so the real import does
// not disturb the trial's rows shown in the grid.
TImportDG::TImportDG(QWidget* Parent)
    : QWizard(Parent), edFile(new QLineEdit), btBrowse(new QPushButton(QStringLiteral("Выбрать…"))),
      laFormat(new QLabel), grPreview(new QTableWidget), grMapping(new QTableWidget),
      cbCreate(new QCheckBox), laSummary(new QLabel),
      taCheck(ProcedureDataSet(this, "taCheck", "ImportRows")),
      spImport(ProcedureDataSet(this, "spImport", "ImportRows")), dsCheck(new TDataSource(this)),
      grCheck(new TDBGrid) {
  setObjectName(QStringLiteral("ImportDG"));
  setWindowTitle(QStringLiteral("Импорт из таблицы"));
  setWizardStyle(QWizard::ClassicStyle);
  setOptions(QWizard::NoBackButtonOnStartPage);
  setButtonText(QWizard::BackButton, QStringLiteral("< Назад"));
  setButtonText(QWizard::NextButton, QStringLiteral("Далее >"));
  setButtonText(QWizard::FinishButton, QStringLiteral("Импортировать"));
  setButtonText(QWizard::CancelButton, QStringLiteral("Отмена"));
  resize(820, 560);

  // If the read throws, FFields stays empty; the column boxes then offer only the entry for not
  // loading, and CheckMapping lets nobody past.
  Guard([&] { FFields = ReadImportFields(); });

  // The file.
  auto* File =
      new TImportPage(this, QStringLiteral("Файл"),
                      QStringLiteral("Таблица, сохранённая как CSV (UTF-8 или "
                                     "Windows-1251; разделитель «;», «,» или табуляция)."));
  edFile->setObjectName(QStringLiteral("edFile"));
  edFile->setPlaceholderText(QStringLiteral("путь к файлу; «Далее» показывает его начало"));
  btBrowse->setObjectName(QStringLiteral("btBrowse"));
  laFormat->setObjectName(QStringLiteral("laFormat"));
  grPreview->setObjectName(QStringLiteral("grPreview"));
  grPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* FileRow = new QHBoxLayout;
  FileRow->addWidget(edFile, 1);
  FileRow->addWidget(btBrowse);
  auto* FileLayout = new QVBoxLayout(File);
  FileLayout->addLayout(FileRow);
  FileLayout->addWidget(laFormat);
  FileLayout->addWidget(grPreview, 1);
  File->Complete = [this] { return !edFile->text().trimmed().isEmpty(); };
  // A file not read yet is read first and shown; the next step follows
  // once the person has seen it.
  File->Leave = [this] {
    // Editing the path after a read makes the two differ, so the new file is read before the step
    // can be left. With a typed path, the first press of Next reads and the second moves on.
    if (!FRead.isEmpty() && FRead == edFile->text().trimmed()) return true;
    Guard([&] { ReadFile(); });
    return false;
  };
  connect(edFile, &QLineEdit::textChanged, File, &TImportPage::Changed);
  connect(btBrowse, &QPushButton::clicked, this, [this] {
    const QString Name =
        QFileDialog::getOpenFileName(this, QStringLiteral("Таблица для импорта"), edFile->text(),
                                     QStringLiteral("Таблицы CSV (*.csv *.txt);;Все файлы (*)"));
    if (Name.isEmpty()) return;
    edFile->setText(Name);
    // Reading at once means a file picked here needs only one press of Next.
    Guard([&] { ReadFile(); });
  });
  setPage(pgFile, File);

  // The columns.
  auto* Columns = new TImportPage(this, QStringLiteral("Столбцы"),
                                  QStringLiteral("Какое поле реестра в каждом столбце. Столбцы "
                                                 "без поля не загружаются."));
  grMapping->setObjectName(QStringLiteral("grMapping"));
  grMapping->setColumnCount(3);
  grMapping->setHorizontalHeaderLabels(
      {QStringLiteral("Столбец файла"), QStringLiteral("Поле реестра"), QStringLiteral("Пример")});
  grMapping->horizontalHeader()->setStretchLastSection(true);
  grMapping->setEditTriggers(QAbstractItemView::NoEditTriggers);
  cbCreate->setObjectName(QStringLiteral("cbCreate"));
  cbCreate->setText(QStringLiteral("Добавлять недостающие записи справочников (фирмы, типы, "
                                   "модели, виды документов, карточки пользователей)"));
  auto* ColumnsLayout = new QVBoxLayout(Columns);
  ColumnsLayout->addWidget(grMapping, 1);
  ColumnsLayout->addWidget(cbCreate);
  Columns->Enter = [this] { ShowColumns(); };
  Columns->Leave = [this] { return CheckMapping(); };
  setPage(pgColumns, Columns);

  // The check.
  auto* CheckPage = new TImportPage(this, QStringLiteral("Проверка"),
                                    QStringLiteral("Что импорт сделает с каждой строкой. Пока "
                                                   "ничего не записано."));
  laSummary->setObjectName(QStringLiteral("laSummary"));
  laSummary->setWordWrap(true);
  dsCheck->SetDataSet(taCheck);
  grCheck->setObjectName(QStringLiteral("grCheck"));
  grCheck->SetDataSource(dsCheck);
  grCheck->SetColumns({{QStringLiteral("Line"), QStringLiteral("Строка"), 60},
                       {QStringLiteral("Outcome"), QStringLiteral("Итог"), 90},
                       {QStringLiteral("Field"), QStringLiteral("Поле"), 140},
                       {QStringLiteral("Message"), QStringLiteral("Пояснение"), 480}});
  auto* CheckLayout = new QVBoxLayout(CheckPage);
  CheckLayout->addWidget(laSummary);
  CheckLayout->addWidget(grCheck, 1);
  // If Check throws, FChecked is still false and the final button stays disabled.
  CheckPage->Enter = [this] { Guard([&] { Check(); }); };
  CheckPage->Complete = [this] { return FChecked && FRefused == 0; };
  // Done stays false when Import throws, which keeps the wizard open on this page.
  CheckPage->Leave = [this] {
    bool Done = false;
    Guard([&] { Done = Import(); });
    return Done;
  };
  CheckPage->setFinalPage(true);
  setPage(pgCheck, CheckPage);
}

// Everything known about the former file is dropped before the first step that can throw, so a
// failed read never leaves an old table under a new path.
void TImportDG::ReadFile() {
  const QString Name = edFile->text().trimmed();
  FRead.clear();
  FTable = TCsvTable();
  laFormat->clear();
  grPreview->clear();
  grPreview->setRowCount(0);
  grPreview->setColumnCount(0);
  static_cast<TImportPage*>(page(pgFile))->Changed();
  if (Name.isEmpty()) throw EConvertError(QStringLiteral("Укажите файл с таблицей."));
  QFile F(Name);
  if (!F.open(QIODevice::ReadOnly) || QFileInfo(Name).isDir())
    throw EConvertError(QStringLiteral("Файл «%1» не открыть: %2.").arg(Name, F.errorString()));
  // The limit is 268435456 bytes; a file of exactly that size still passes. It is tested before
  // readAll brings the content into memory.
  if (F.size() > MaxFileSize)
    throw EConvertError(
        QStringLiteral("Файл «%1» больше 256 МБ: это не таблица для импорта.").arg(Name));
  {
    TBusy Busy;
    FTable = ReadCsv(F.readAll());
  }
  // Set only once ReadCsv has succeeded, because a filled FRead is what lets the page be left.
  FRead = Name;
  laFormat->setText(QStringLiteral("Кодировка: %1; разделитель: %2; строк данных: %3.")
                        .arg(FTable.Encoding, FTable.DelimiterName())
                        .arg(FTable.Rows.size()));
  grPreview->setColumnCount(int(FTable.Headings.size()));
  grPreview->setHorizontalHeaderLabels(FTable.Headings);
  // 7 data rows show 7, 500 show 20.
  const int Shown = int(std::min<qsizetype>(PreviewRows, FTable.Rows.size()));
  grPreview->setRowCount(Shown);
  for (int R = 0; R < Shown; ++R)
    for (int C = 0; C < FTable.Headings.size(); ++C)
      grPreview->setItem(R, C, new QTableWidgetItem(FTable.Rows[R].value(C)));
  static_cast<TImportPage*>(page(pgFile))->Changed();
}

void TImportDG::ShowColumns() {
  const QStringList Guess = GuessMapping(FTable.Headings, FFields);
  grMapping->setRowCount(int(FTable.Headings.size()));
  for (int I = 0; I < FTable.Headings.size(); ++I) {
    grMapping->setItem(I, 0, new QTableWidgetItem(FTable.Headings[I]));
    auto* Box = new QComboBox;
    Box->setObjectName(QStringLiteral("cbField%1").arg(I));
    Box->addItem(QStringLiteral("— не загружать —"), QString());
    for (const TImportField& F : FFields)
      Box->addItem(F.Caption, F.Name);
    // Entry 0 is the one for not loading, so the fields start at 1. A guess that names no field
    // gives -1 from findData, and max turns that into 0.
    Box->setCurrentIndex(std::max(0, Box->findData(Guess.value(I))));
    grMapping->setCellWidget(I, 1, Box);
    QString Sample;
    // Takes the first non-empty cell of the column as the example; a column with no values ends
    // with an empty one.
    for (const QStringList& Row : FTable.Rows)
      if (!(Sample = Row.value(I)).isEmpty()) break;
    grMapping->setItem(I, 2, new QTableWidgetItem(Sample));
  }
  grMapping->resizeColumnToContents(0);
  grMapping->setColumnWidth(1, 220);
}

// Returns the field names stored as item data, not the captions shown, with an empty string for a
// column that is not loaded. It reads the boxes afresh on each call.
QStringList TImportDG::Mapping() const {
  QStringList R;
  for (int I = 0; I < grMapping->rowCount(); ++I)
    R.append(static_cast<QComboBox*>(grMapping->cellWidget(I, 1))->currentData().toString());
  return R;
}

bool TImportDG::CheckMapping() {
  const QStringList M = Mapping();
  QStringList Seen;
  for (int I = 0; I < M.size(); ++I) {
    // Columns left out share the empty name and must not count as duplicates of each other. With
    // fields A, none, none, A, only the fourth column is refused.
    if (M[I].isEmpty()) continue;
    if (Seen.contains(M[I])) {
      ShowError(QStringLiteral("Поле «%1» выбрано для двух столбцов. Оставьте его одному.")
                    .arg(static_cast<QComboBox*>(grMapping->cellWidget(I, 1))->currentText()));
      return false;
    }
    Seen.append(M[I]);
  }
  if (Seen.isEmpty()) {
    ShowError(QStringLiteral("Ни одному столбцу не выбрано поле реестра: загружать нечего."));
    return false;
  }
  // Reached only by a mapping with at least one field and no repeats, and kept even if the import
  // is later abandoned.
  RememberMapping(FTable.Headings, M);
  return true;
}

// Gives the file's name without its folder, for the procedure and the closing message.
QString TImportDG::Source() const {
  return TextLeft(QFileInfo(FRead).fileName(), 260);
}

void TImportDG::Check() {
  // The earlier result is withdrawn before the procedure runs, so an exception cannot leave the
  // button enabled by an outdated check.
  FChecked = false;
  FRefused = 0;
  taCheck->Close();
  laSummary->setText(QStringLiteral("Проверка не выполнена."));
  static_cast<TImportPage*>(page(pgCheck))->Changed();
  {
    TBusy Busy;
    // The third parameter is what separates this trial (true) from the run in Import (false); the
    // others must stay the same in both, or the check would speak for a different import.
    OpenWithParams(taCheck,
                   {ImportRowsText(FTable, Mapping()), cbCreate->isChecked(), true, Source()});
  }
  QHash<QString, int> Counts;
  TField* Outcome = taCheck->FieldByName(QStringLiteral("Outcome"));
  int FirstRefused = -1;
  for (taCheck->First(); !taCheck->Eof(); taCheck->Next()) {
    ++Counts[Outcome->AsString()];
    // Record numbers count from 1, so -1 can mean that no refusal has been met, and only the first
    // one is kept.
    if (FirstRefused < 0 && Outcome->AsString() == u"отказ") FirstRefused = taCheck->RecNo();
  }
  FRefused = Counts.value(QStringLiteral("отказ"));
  // The first refusal is where the eye should go.
  if (FirstRefused > 0)
    taCheck->SetRecNo(FirstRefused);
  else
    taCheck->First();
  // Set after all rows are counted. Outcomes of two added and one refused give FRefused 1, so the
  // page is checked but still not complete.
  FChecked = true;
  QString Text = QStringLiteral("Строк: %1; будет добавлено: %2; совпадает с реестром: %3; "
                                "пропущено пустых: %4; отказ: %5.")
                     .arg(FTable.Rows.size())
                     .arg(Counts.value(QStringLiteral("добавлено")))
                     .arg(Counts.value(QStringLiteral("совпало")))
                     .arg(Counts.value(QStringLiteral("пропущено")))
                     .arg(FRefused);
  if (FRefused > 0)
    Text += QStringLiteral(" Исправьте файл или выбор столбцов: импорт делается целиком или "
                           "не делается.");
  laSummary->setText(Text);
  static_cast<TImportPage*>(page(pgCheck))->Changed();
}

bool TImportDG::Import() {
  // Repeats the page's own condition, so the real run cannot start without a finished check,
  // whatever calls this.
  if (!FChecked || FRefused > 0) return false;
  {
    TBusy Busy;
    // The mapping and the check box are read again here; they sit on the step before, and coming
    // forward from it runs Check anew, so they are the values that were checked.
    OpenWithParams(spImport,
                   {ImportRowsText(FTable, Mapping()), cbCreate->isChecked(), false, Source()});
  }
  spImport->Close();
  const QString Summary =
      QStringLiteral("Импорт из «%1» выполнен: строк %2.").arg(Source()).arg(FTable.Rows.size());
  ShowInformation(Summary);
  // Sent while the wizard is still open, since it closes only after this returns true.
  Q_EMIT Imported(Summary);
  return true;
}
