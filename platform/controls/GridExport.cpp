// Taking a grid's rows into a spreadsheet: copied as tab-separated text or
// saved as a CSV file, the visible columns in their order as shown.
#include "CsvText.h"
#include "DBGrid.h"
#include "FormatSettings.h"
#include "Variant.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <set>

namespace {

bool IsNumber(const QVariant& Value) {
  switch (Value.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float:
    return true;
  default:
    return Value.metaType() == QMetaType::fromType<TCurrency>();
  }
}

// A cell as the spreadsheet should take it: as shown, but money as a plain
// number (the grid's "1 234,56 ₽" would be text there).
QString ExportText(const QModelIndex& Index) {
  const QVariant Value = Index.data(Qt::EditRole);
  if (Value.metaType() == QMetaType::fromType<TCurrency>())
    return FormatSettings::FloatToStr(Value.value<TCurrency>().ToDouble());
  return Index.data(Qt::DisplayRole).toString();
}

} // namespace

QString TDBGrid::RowsText(const QList<int>& Rows, QChar Separator) const {
  QAbstractItemModel* M = model();
  if (!M) return QString();
  QList<int> Columns;
  for (int V = 0; V < horizontalHeader()->count(); ++V) {
    const int C = horizontalHeader()->logicalIndex(V);
    if (!isColumnHidden(C)) Columns.append(C);
  }
  QStringList Lines;
  QStringList Titles;
  for (int C : Columns)
    Titles.append(CsvCell(M->headerData(C, Qt::Horizontal).toString(), false, Separator));
  Lines.append(Titles.join(Separator));
  for (int R : Rows) {
    QStringList Cells;
    for (int C : Columns)
      Cells.append(CsvCell(OnExportText ? OnExportText(R, C, ExportText(M->index(R, C)))
                                        : ExportText(M->index(R, C)),
                           IsNumber(M->index(R, C).data(Qt::EditRole)), Separator));
    Lines.append(Cells.join(Separator));
  }
  return Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TDBGrid::CopyRows() {
  std::set<int> Selected;
  if (selectionModel())
    for (const QModelIndex& I : selectionModel()->selectedIndexes())
      Selected.insert(I.row());
  if (Selected.empty() && currentIndex().isValid()) Selected.insert(currentIndex().row());
  QApplication::clipboard()->setText(
      RowsText(QList<int>(Selected.begin(), Selected.end()), QLatin1Char('\t')));
}

bool TDBGrid::SaveCsv(const QString& Path, QString& Error) const {
  QList<int> Rows;
  for (int R = 0; model() && R < model()->rowCount(); ++R)
    Rows.append(R);
  // The byte-order mark tells spreadsheets the file is UTF-8; the semicolon
  // is what they expect where the decimal separator is a comma.
  const QByteArray Bytes = "\xEF\xBB\xBF" + RowsText(Rows, QLatin1Char(';')).toUtf8();
  QSaveFile File(Path);
  if (!File.open(QIODevice::WriteOnly) || File.write(Bytes) != Bytes.size() || !File.commit()) {
    Error = QStringLiteral("Не удалось записать файл «%1»: %2").arg(Path, File.errorString());
    return false;
  }
  return true;
}

void TDBGrid::AddExportActions(QMenu* Menu) {
  QAction* Copy = Menu->addAction(QStringLiteral("Копировать"), this, [this] { CopyRows(); });
  Copy->setObjectName(QStringLiteral("acGridCopy"));
  QAction* Save = Menu->addAction(QStringLiteral("Сохранить как CSV…"), this, [this] {
    const QString Path = QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить как CSV"),
                                                      QString(), QStringLiteral("CSV (*.csv)"));
    if (Path.isEmpty()) return;
    // A name given without an extension gets the file's own.
    const QString File = QFileInfo(Path).suffix().isEmpty() ? Path + QStringLiteral(".csv") : Path;
    QString Error;
    if (!SaveCsv(File, Error)) QMessageBox::critical(this, QStringLiteral("Ошибка"), Error);
  });
  Save->setObjectName(QStringLiteral("acGridSaveCsv"));
}

void TDBGrid::AddMenuAction(QAction* Action, std::function<void()> AboutToShow) {
  FMenuActions.append({Action, std::move(AboutToShow)});
}

void TDBGrid::contextMenuEvent(QContextMenuEvent* Event) {
  QMenu Menu(this);
  for (const auto& [Action, AboutToShow] : FMenuActions) {
    if (AboutToShow) AboutToShow();
    Menu.addAction(Action);
  }
  if (!FMenuActions.isEmpty()) Menu.addSeparator();
  AddExportActions(&Menu);
  Menu.exec(Event->globalPos());
}
