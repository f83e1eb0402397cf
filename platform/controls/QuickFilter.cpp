#include "QuickFilter.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSource.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const char* const FilterProperty = "vxQuickFilter";

// Escape clears what was typed; with nothing typed it is the window's.
class TFilterEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;

protected:
  void keyPressEvent(QKeyEvent* Event) override {
    if (Event->key() == Qt::Key_Escape && !text().isEmpty()) {
      clear();
      Event->accept();
      return;
    }
    QLineEdit::keyPressEvent(Event);
  }
};

TDataSet* GridDataSet(const TDBGrid* Grid) {
  return Grid->DataSource() ? Grid->DataSource()->DataSet() : nullptr;
}

// The fields of the columns the user sees, check marks aside (by the
// columns' names while the data set is closed).
QStringList ShownFields(const TDBGrid* Grid) {
  QStringList Names;
  const TDataSetModel* Model = Grid->Model();
  if (!Model) return Names;
  const QList<TDBGridColumn>& Columns = Grid->Columns();
  for (int C = 0; C < Model->columnCount(); ++C) {
    if (Grid->isColumnHidden(C) || (C < Columns.size() && Columns[C].CheckMark)) continue;
    if (const TField* F = Model->ColumnField(C))
      Names.append(F->FieldName());
    else if (C < Columns.size())
      Names.append(Columns[C].FieldName);
  }
  return Names;
}

} // namespace

TQuickFilter::TQuickFilter(TDBGrid* Grid, QWidget* Parent)
    : QWidget(Parent), edFilter(new TFilterEdit(this)), laCount(new QLabel(this)), FGrid(Grid) {
  setObjectName(Grid->objectName() + QStringLiteral("Filter"));
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilter->setPlaceholderText(QStringLiteral("Фильтр"));
  edFilter->setClearButtonEnabled(true);
  edFilter->setToolTip(
      QStringLiteral("Оставить в списке строки, где есть все набранные слова; Esc — очистить"));
  laCount->setObjectName(QStringLiteral("laCount"));
  auto* Layout = new QHBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 2);
  Layout->addWidget(edFilter, 1);
  Layout->addWidget(laCount);
  connect(edFilter, &QLineEdit::textChanged, this, &TQuickFilter::Apply);
  // The count follows every change of the rows: a reopening, a page read,
  // an insert or a delete, and a filter given way to by a jump.
  auto Watch = [this] {
    if (TDataSetModel* Model = FGrid->Model()) {
      connect(Model, &QAbstractItemModel::modelReset, this, &TQuickFilter::ShowCount);
      connect(Model, &QAbstractItemModel::rowsInserted, this, &TQuickFilter::ShowCount);
      connect(Model, &QAbstractItemModel::rowsRemoved, this, &TQuickFilter::ShowCount);
    }
    ShowCount();
  };
  connect(Grid, &TDBGrid::DataSourceChanged, this, Watch);
  Watch();
}

void TQuickFilter::Apply() {
  if (TDataSet* D = GridDataSet(FGrid)) D->SetQuickFilter(edFilter->text(), ShownFields(FGrid));
  ShowCount();
}

void TQuickFilter::ShowCount() {
  const TDataSet* D = GridDataSet(FGrid);
  const bool Active = D && D->Active();
  if (Active && D->QuickFilter().isEmpty() && !edFilter->text().isEmpty()) {
    // The data set let a jump through: the box says so.
    const QSignalBlocker Quiet(edFilter);
    edFilter->clear();
  }
  laCount->setText(Active ? QStringLiteral("%1 из %2").arg(D->RecordCount()).arg(D->LoadedCount())
                          : QString());
}

TQuickFilter* AddQuickFilter(TDBGrid* Grid) {
  if (TQuickFilter* Existing = QuickFilterOf(Grid)) return Existing;
  QWidget* Parent = Grid->parentWidget();
  auto* Splitter = qobject_cast<QSplitter*>(Parent);
  const bool Hidden = Grid->isHidden();
  // A splitter takes only a widget that is not its child yet.
  auto* Box = new QWidget(Splitter ? nullptr : Parent);
  Box->setObjectName(Grid->objectName() + QStringLiteral("Box"));
  auto* Filter = new TQuickFilter(Grid, Box);
  auto* Layout = new QVBoxLayout(Box);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addWidget(Filter);
  if (Splitter)
    Splitter->replaceWidget(Splitter->indexOf(Grid), Box);
  else if (Parent && Parent->layout())
    delete Parent->layout()->replaceWidget(Grid, Box, Qt::FindChildrenRecursively);
  Layout->addWidget(Grid, 1);
  Grid->setVisible(!Hidden);
  Grid->setProperty(FilterProperty, QVariant::fromValue<QObject*>(Filter));
  return Filter;
}

TQuickFilter* QuickFilterOf(const TDBGrid* Grid) {
  return qobject_cast<TQuickFilter*>(Grid->property(FilterProperty).value<QObject*>());
}
