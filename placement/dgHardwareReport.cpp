/*
 * Reads a hardware report from a file, has the HardwareReport procedure compare it with the
 * device's components, and writes it on request. Read turns the file into JSON text in FRows and
 * calls Check, which runs the procedure as a trial, fills the grid and counts the outcomes. Those
 * counts, kept in FRefused and FChanges, decide whether Write may run. Write sends the same FRows
 * and the same check box state to the same procedure, this time for real.
 */
#include "dgHardwareReport.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "Exceptions.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraHardware.h"
#include "QuickFilter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A report is a few dozen kilobytes; anything far larger is no report.
constexpr qint64 MaxReportSize = qint64(16) << 20;

} // namespace

// taCheck and spWrite call the same procedure but are separate data sets, so writing does not
// disturb the rows the grid shows from taCheck.
THardwareReportDG::THardwareReportDG(int Device, const QString& Title, QWidget* Parent)
    : QDialog(Parent), edFile(new QLineEdit(this)),
      btRead(new QPushButton(QStringLiteral("Прочитать"), this)),
      btBrowse(new QPushButton(QStringLiteral("Выбрать…"), this)),
      btWrite(new QPushButton(QStringLiteral("Записать"), this)), cbCreate(new QCheckBox(this)),
      laSummary(new QLabel(this)), taCheck(ProcedureDataSet(this, "taCheck", "HardwareReport")),
      spWrite(ProcedureDataSet(this, "spWrite", "HardwareReport")), dsCheck(new TDataSource(this)),
      grCheck(new TDBGrid(this)), FDevice(Device) {
  setObjectName(QStringLiteral("HardwareReportDG"));
  setWindowTitle(QStringLiteral("Отчёт об оборудовании: ") + Title);
  resize(860, 420);
  edFile->setObjectName(QStringLiteral("edFile"));
  edFile->setPlaceholderText(QStringLiteral("файл, записанный командой lshw -json"));
  btRead->setObjectName(QStringLiteral("btRead"));
  btBrowse->setObjectName(QStringLiteral("btBrowse"));
  btWrite->setObjectName(QStringLiteral("btWrite"));
  cbCreate->setObjectName(QStringLiteral("cbCreate"));
  cbCreate->setText(QStringLiteral("Добавлять недостающие типы и модели"));
  laSummary->setObjectName(QStringLiteral("laSummary"));
  laSummary->setWordWrap(true);
  dsCheck->SetDataSet(taCheck);
  grCheck->setObjectName(QStringLiteral("grCheck"));
  grCheck->SetDataSource(dsCheck);
  grCheck->SetColumns({{QStringLiteral("Kind"), QStringLiteral("Тип"), 140},
                       {QStringLiteral("Model"), QStringLiteral("Модель"), 220},
                       {QStringLiteral("Serial"), QStringLiteral("Серийный номер"), 130},
                       {QStringLiteral("Parameters"), QStringLiteral("Характеристики"), 110},
                       {QStringLiteral("Outcome"), QStringLiteral("Итог"), 110},
                       {QStringLiteral("Note"), QStringLiteral("Пояснение"), 260}});
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  Buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Закрыть"));
  Buttons->addButton(btWrite, QDialogButtonBox::ActionRole);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(btRead, &QPushButton::clicked, this, [this] { Guard([&] { Read(); }); });
  connect(edFile, &QLineEdit::returnPressed, btRead, &QPushButton::click);
  connect(btBrowse, &QPushButton::clicked, this, [this] {
    const QString Name = QFileDialog::getOpenFileName(
        this, windowTitle(), edFile->text(), QStringLiteral("Отчёты (*.json);;Все файлы (*)"));
    if (Name.isEmpty()) return;
    edFile->setText(Name);
    Guard([&] { Read(); });
  });
  // The check box is an argument of the procedure, so a changed mark makes the shown outcomes
  // stale and the trial runs again. With FRows empty no report has been read and there is nothing
  // to repeat.
  connect(cbCreate, &QCheckBox::toggled, this, [this] {
    if (!FRows.isEmpty()) Guard([&] { Check(); });
  });
  // Done becomes true only after Write has returned, so a write that throws leaves the dialog open
  // with its rows. Accepting tells the caller to reload the device's components.
  connect(btWrite, &QPushButton::clicked, this, [this] {
    bool Done = false;
    Guard([&] {
      Write();
      Done = true;
    });
    if (Done) accept();
  });
  auto* FileRow = new QHBoxLayout;
  FileRow->addWidget(edFile, 1);
  FileRow->addWidget(btRead);
  FileRow->addWidget(btBrowse);
  auto* Layout = new QVBoxLayout(this);
  Layout->addLayout(FileRow);
  Layout->addWidget(cbCreate);
  Layout->addWidget(laSummary);
  Layout->addWidget(grCheck, 1);
  AddQuickFilter(grCheck);
  Layout->addWidget(Buttons);
  btWrite->setEnabled(false);
}

// Everything from the previous report is dropped before the new file is touched. If any later step
// throws, FRows stays empty and the button stays disabled, so an old report can't be written under
// a new file name.
void THardwareReportDG::Read() {
  FRows.clear();
  taCheck->Close();
  btWrite->setEnabled(false);
  laSummary->clear();
  const QString Name = edFile->text().trimmed();
  QFile F(Name);
  if (Name.isEmpty() || !F.open(QIODevice::ReadOnly) || QFileInfo(Name).isDir())
    throw EConvertError(QStringLiteral("Файл «%1» не открыть: %2.").arg(Name, F.errorString()));
  // The size is tested before readAll, so an oversized file is never loaded into memory. The limit
  // is 16 << 20, or 16777216 bytes, and a file of exactly that size still passes.
  if (F.size() > MaxReportSize)
    throw EConvertError(
        QStringLiteral("Файл «%1» больше 16 МБ: это не отчёт об оборудовании.").arg(Name));
  // Each part becomes one object whose key names are what the procedure receives. A report without
  // parts gives the text "[]", which is not an empty string, so Check still runs for it.
  QJsonArray Parts;
  for (const THardwareItem& I : ReadHardwareReport(F.readAll()))
    Parts.append(QJsonObject{{QStringLiteral("what"), I.What},
                             {QStringLiteral("kinds"), QJsonArray::fromStringList(I.Kinds)},
                             {QStringLiteral("model"), I.Model},
                             {QStringLiteral("vendor"), I.Vendor},
                             {QStringLiteral("serial"), I.Serial},
                             {QStringLiteral("parameters"), I.Parameters}});
  FRows = QString::fromUtf8(QJsonDocument(Parts).toJson(QJsonDocument::Compact));
  Check();
}

void THardwareReportDG::Check() {
  {
    // The inner block ends Busy as soon as the procedure has answered, before the rows are
    // counted.
    TBusy Busy;
    // The last argument makes this a trial; Write passes false in its place and is otherwise
    // identical.
    OpenWithParams(taCheck, {FDevice, FRows, cbCreate->isChecked(), true});
  }
  QHash<QString, int> Counts;
  // Counting moves the current row to the end, so First follows the loop to put the grid back at
  // its top. The outcome texts are the keys and must match the procedure's wording exactly; an
  // outcome that never occurs counts as 0.
  for (taCheck->First(); !taCheck->Eof(); taCheck->Next())
    ++Counts[taCheck->FieldByName(QStringLiteral("Outcome"))->AsString()];
  taCheck->First();
  FRefused = Counts.value(QStringLiteral("отказ"));
  FChanges =
      Counts.value(QStringLiteral("будет добавлено")) + Counts.value(QStringLiteral("изменится"));
  QString Text = QStringLiteral("Будет добавлено: %1; изменится: %2; совпадает: %3; нет в отчёте: "
                                "%4; отказ: %5.")
                     .arg(Counts.value(QStringLiteral("будет добавлено")))
                     .arg(Counts.value(QStringLiteral("изменится")))
                     .arg(Counts.value(QStringLiteral("совпадает")))
                     .arg(Counts.value(QStringLiteral("нет в отчёте")))
                     .arg(FRefused);
  if (FRefused == 0 && FChanges == 0) Text += QStringLiteral(" Записывать нечего.");
  laSummary->setText(Text);
  // One refusal blocks the whole report. With 3 to add, 1 to change and none refused, FChanges is
  // 4 and the button is enabled; with 3 to add and 1 refused it is disabled. If all rows match,
  // FChanges is 0 and there is nothing to write.
  btWrite->setEnabled(FRefused == 0 && FChanges > 0);
}

void THardwareReportDG::Write() {
  // These are the conditions that enable the button, tested again so that Write does nothing
  // without a checked report, whoever calls it.
  if (FRows.isEmpty() || FRefused > 0 || FChanges == 0) return;
  TBusy Busy;
  OpenWithParams(spWrite, {FDevice, FRows, cbCreate->isChecked(), false});
  spWrite->Close();
}
