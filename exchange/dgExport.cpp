/*
 * Runs the ExportRegister procedure and writes its rows as CSV files in the form the table import
 * takes. The dialog collects a target path and one of two layouts; its button calls Export, which
 * opens taExport, pairs the columns with import captions and hands row and column numbers to
 * WriteCsv. Column 0 carries the kind of object, and its text decides which file of Levels a row
 * goes to. Failures to write or to create the folder travel as EConvertError to the Guard in the
 * button's handler.
 */
#include "dgExport.h"

#include "BusyCursor.h"
#include "CsvText.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "Exceptions.h"
#include "ImportMapping.h"
#include "KovraADO.h"
#include "KovraDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

// The levels in the order they are imported, and their files.
const QList<std::pair<QString, QString>>& Levels() {
  // The first text of each pair is compared whole with column 0 of the export, so it must stay
  // letter for letter what the procedure returns. The number in front of the file name keeps a
  // folder listing in import order.
  static const QList<std::pair<QString, QString>> L{
      {QStringLiteral("торговая марка"), QStringLiteral("01 торговые марки.csv")},
      {QStringLiteral("фирма"), QStringLiteral("02 фирмы.csv")},
      {QStringLiteral("тип"), QStringLiteral("03 типы.csv")},
      {QStringLiteral("вид документа"), QStringLiteral("04 виды документов.csv")},
      {QStringLiteral("модель"), QStringLiteral("05 модели.csv")},
      {QStringLiteral("документ"), QStringLiteral("06 документы.csv")},
      {QStringLiteral("подразделение"), QStringLiteral("07 подразделения.csv")},
      {QStringLiteral("рабочее место"), QStringLiteral("08 рабочие места.csv")},
      {QStringLiteral("устройство"), QStringLiteral("09 устройства.csv")},
      {QStringLiteral("комплектующее"), QStringLiteral("10 комплектующие.csv")}};
  return L;
}

// Writes the rows (by number) of the data set into a CSV file: the
// captions of the columns used, UTF-8 with its byte-order mark, semicolons.
void WriteCsv(TDataSet* Rows, const QList<int>& Which, const QList<int>& Columns,
              const QStringList& Captions, const QString& Path) {
  QString Text;
  QStringList Cells;
  // Columns indexes both Captions here and Fields below, so each heading lines up with its cells.
  for (int C : Columns)
    Cells.append(CsvCell(Captions[C], false, u';'));
  Text += Cells.join(u';') + QStringLiteral("\r\n");
  for (int R : Which) {
    // This moves the data set's current record, numbered from 1, so a caller cannot count on its
    // own position afterwards.
    Rows->SetRecNo(R);
    Cells.clear();
    for (int C : Columns)
      Cells.append(CsvCell(Rows->Fields(C)->AsString(), false, u';'));
    Text += Cells.join(u';') + QStringLiteral("\r\n");
  }
  const QByteArray Bytes = "\xEF\xBB\xBF" + Text.toUtf8();
  // QSaveFile replaces the target only in commit, so a failed write leaves an earlier file of that
  // name as it was.
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit())
    throw EConvertError(
        QStringLiteral("Не удалось записать файл «%1»: %2.").arg(Path, File.errorString()));
}

} // namespace

TExportDG::TExportDG(QWidget* Parent)
    : QDialog(Parent), rbFlat(new QRadioButton(QStringLiteral("Одним файлом"), this)),
      rbLevels(new QRadioButton(QStringLiteral("Файл на каждый уровень, в папку"), this)),
      edTarget(new QLineEdit(this)), btBrowse(new QPushButton(QStringLiteral("Выбрать…"), this)),
      btOk(new QPushButton(QStringLiteral("Выгрузить"), this)),
      taExport(ProcedureDataSet(this, "taExport", "ExportRegister")) {
  setObjectName(QStringLiteral("ExportDG"));
  setWindowTitle(QStringLiteral("Выгрузить реестр"));
  resize(560, 180);
  rbFlat->setObjectName(QStringLiteral("rbFlat"));
  rbLevels->setObjectName(QStringLiteral("rbLevels"));
  rbFlat->setChecked(true);
  edTarget->setObjectName(QStringLiteral("edTarget"));
  edTarget->setPlaceholderText(QStringLiteral("файл .csv или папка"));
  btBrowse->setObjectName(QStringLiteral("btBrowse"));
  btOk->setObjectName(QStringLiteral("btOk"));
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  Buttons->addButton(btOk, QDialogButtonBox::AcceptRole);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The dialog is accepted only once Export has returned without throwing; after a failure it
  // stays open with the target still filled in.
  connect(btOk, &QPushButton::clicked, this, [this] {
    bool Done = false;
    Guard([&] {
      Export();
      Done = true;
    });
    if (Done) accept();
  });
  connect(btBrowse, &QPushButton::clicked, this, [this] {
    const QString Name =
        rbFlat->isChecked()
            ? QFileDialog::getSaveFileName(this, windowTitle(), edTarget->text(),
                                           QStringLiteral("Таблицы CSV (*.csv)"))
            : QFileDialog::getExistingDirectory(this, windowTitle(), edTarget->text());
    // A cancelled dialog returns an empty string, which must not wipe the path already entered.
    if (!Name.isEmpty()) edTarget->setText(Name);
  });
  auto* Target = new QHBoxLayout;
  Target->addWidget(edTarget, 1);
  Target->addWidget(btBrowse);
  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(new QLabel(QStringLiteral("Весь реестр в виде для импорта из таблицы:"), this));
  Layout->addWidget(rbFlat);
  Layout->addWidget(rbLevels);
  Layout->addLayout(Target);
  Layout->addStretch();
  Layout->addWidget(Buttons);
}

void TExportDG::Export() {
  const QString Target = edTarget->text().trimmed();
  if (Target.isEmpty())
    throw EConvertError(rbFlat->isChecked() ? QStringLiteral("Укажите файл для выгрузки.")
                                            : QStringLiteral("Укажите папку для выгрузки."));
  if (rbLevels->isChecked() && !QDir().mkpath(Target))
    throw EConvertError(QStringLiteral("Папку «%1» не создать.").arg(Target));
  TBusy Busy;
  OpenWithParams(taExport);
  const int Count = taExport->RecordCount();
  // Each column under its field's caption, as the import knows it.
  QHash<QString, QString> CaptionOf;
  for (const TImportField& F : ReadImportFields(taExport->Connection()))
    CaptionOf.insert(F.Name, F.Caption);
  QStringList Captions;
  // Captions gets one entry per column in column order, so its index is the field index. A column
  // whose name is not among the import fields gets an empty caption.
  for (int C = 0; C < taExport->FieldCount(); ++C)
    Captions.append(CaptionOf.value(taExport->Fields(C)->FieldName()));
  FWritten.clear();
  if (rbFlat->isChecked()) {
    QList<int> All, Columns;
    for (int R = 1; R <= Count; ++R)
      All.append(R);
    for (int C = 0; C < Captions.size(); ++C)
      Columns.append(C);
    WriteCsv(taExport, All, Columns, Captions, Target);
    FWritten.append(Target);
  } else {
    for (const auto& [Object, File] : Levels()) {
      // The rows of the level, and the columns any of them fills.
      QList<int> Rows, Columns{0};
      // Each level scans the whole data set again. Column 0 is kept from the start, so the search
      // for filled columns begins at 1.
      for (int R = 1; R <= Count; ++R) {
        taExport->SetRecNo(R);
        if (taExport->Fields(0)->AsString() != Object) continue;
        Rows.append(R);
        for (int C = 1; C < Captions.size(); ++C)
          if (!Columns.contains(C) && !taExport->Fields(C)->AsString().isEmpty()) Columns.append(C);
      }
      if (Rows.isEmpty()) continue;
      // Columns are listed in the order rows fill them: if the first row fills 4 and the next
      // fills 2, the list is 0, 4, 2. Sorting makes it 0, 2, 4, the order of the flat file.
      std::sort(Columns.begin(), Columns.end());
      const QString Path = QDir(Target).filePath(File);
      WriteCsv(taExport, Rows, Columns, Captions, Path);
      // Added only after the file is written, so if a later level throws, the list still names the
      // files already done.
      FWritten.append(Path);
    }
  }
  taExport->Close();
  ShowInformation(
      QStringLiteral("Реестр выгружен: объектов %1, файлов %2.").arg(Count).arg(FWritten.size()));
}
