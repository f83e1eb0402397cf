/*
 * Builds a tab of two stacked grids in which the lower dataset is a detail of the upper: its query
 * takes the ID of the row taModel stands on, passed through dsModel. The constructor wires
 * datasets, grids, actions and the stored layout first and opens the data last. Changes in the
 * lower list come back through dsDevice and decide whether the jump button is enabled. A refresh
 * reopens the upper list and finds both rows again by ID, while the jump hands the Element of the
 * current place to the Navigator.
 */
#include "fmChangeList.h"

#include "BusyCursor.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "Navigator.h"
#include "QuickFilter.h"

#include <QAction>
#include <QApplication>
#include <QSplitter>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QVBoxLayout>

TChangeListFM::TChangeListFM(QWidget* Parent)
    : QWidget(Parent), tbChange(new QToolBar(this)), grModel(new TDBGrid(this)),
      grDevice(new TDBGrid(this)), spChange(new QSplitter(Qt::Vertical, this)),
      taModel(ListDataSet(this, QStringLiteral("taModel"), QStringLiteral("GridChangeModel;1"),
                          cmdStoredProc)),
      dsModel(new TDataSource(this)), dsDevice(new TDataSource(this)) {
  setObjectName(QStringLiteral("ChangeListFM"));
  dsModel->SetDataSet(taModel);
  // The places follow the current consumable.
  taDevice =
      DetailDataSet(this, QStringLiteral("taDevice"),
                    QStringLiteral("EXECUTE GridChangeDevice :ID"), dsModel, QStringLiteral("ID"));
  // Assigned before the first open at the end of the constructor, so that the first load already
  // gets the date formats.
  taDevice->AfterOpen = [](TDataSet* D) {
    for (const char* Name : {"DateLast", "DateNext"})
      D->FieldByName(QLatin1String(Name))->SetDisplayFormat(QStringLiteral("dd.mm.yyyy"));
  };
  dsDevice->SetDataSet(taDevice);

  acRefreshDoc = new QAction(ToolBarIcon(Img::Refresh), QStringLiteral("Обновить"), this);
  acRefreshDoc->setObjectName(QStringLiteral("acRefreshDoc"));
  acRefreshDoc->setToolTip(QStringLiteral("Обновление списка"));
  acGoDevice = new QAction(ToolBarIcon(Img::GoPlace), QStringLiteral("Устройство"), this);
  acGoDevice->setObjectName(QStringLiteral("acGoDevice"));
  acGoDevice->setToolTip(QStringLiteral("Место установки устройства."));
  tbChange->addAction(acRefreshDoc);
  tbChange->addSeparator();
  tbChange->addAction(acGoDevice);

  grModel->setObjectName(QStringLiteral("grModel"));
  grModel->SetDataSource(dsModel);
  grModel->SetColumns({{QStringLiteral("Name")}});
  grModel->SetShowTitles(false);
  grModel->SetFitColumns(true);
  grDevice->setObjectName(QStringLiteral("grDevice"));
  grDevice->SetDataSource(dsDevice);
  grDevice->SetColumns(
      {{QStringLiteral("Place"), QStringLiteral("Место"), 207},
       {QStringLiteral("Number"), QStringLiteral("Номер"), 270},
       {QStringLiteral("DateLast"), QStringLiteral("Послед."), 76, Qt::AlignCenter},
       {QStringLiteral("DateNext"), QStringLiteral("Прогн."), 76, Qt::AlignCenter}});
  grDevice->setMinimumHeight(33);
  grDevice->OnCellStyle = [this](int Row, int Column, QStyleOptionViewItem& Option) {
    // Columns count from zero in the order given to SetColumns, so 3 is DateNext; a column put
    // before it means changing this number as well.
    if (Column != 3 || !taDevice->Active()) return;
    // Reads the row being styled, which need not be the current record. A null forecast becomes an
    // invalid date, for which NextColor gives no colour, and the palette stays as it was.
    const QVariant Next =
        taDevice->RowValue(Row, taDevice->FieldByName(QStringLiteral("DateNext"))->Index());
    const QColor Colour = NextColor(Next.isNull() ? QDate() : Next.toDate(), QDate::currentDate());
    if (Colour.isValid()) Option.palette.setColor(QPalette::Text, Colour);
  };
  spChange->addWidget(grModel);
  spChange->addWidget(grDevice);
  AddQuickFilter(grModel);
  AddQuickFilter(grDevice);
  spChange->setStretchFactor(1, 1);
  spChange->setSizes({320, 300});
  auto* L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(tbChange);
  L->addWidget(spChange, 1);

  connect(acRefreshDoc, &QAction::triggered, this, [this] {
    Guard([&] { Refresh(); });
    UpdateActions();
  });
  connect(acGoDevice, &QAction::triggered, this, [this] { Guard([&] { GoDevice(); }); });
  connect(dsDevice, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  stChange.Add(
      QStringLiteral("grModel.<P>.Height"), [this] { return grModel->height(); },
      [this](const QVariant& V) {
        // The upper pane's height is what is stored; the lower one gets the rest, but at least its
        // minimum of 33. In a splitter 600 high, a stored 320 gives 320 and 280.
        spChange->setSizes({V.toInt(), std::max(33, spChange->height() - V.toInt())});
      });
  stChange.Restore();
  Guard([&] {
    OpenWithParams(taModel);
    if (!taDevice->Active()) taDevice->Open();
  });
  UpdateActions();
}

TChangeListFM::~TChangeListFM() {
  // Saving belongs in the destructor's body: the getter reads the height of grModel, a child
  // widget that the QWidget base deletes only afterwards.
  stChange.SaveIfNeeded();
}

// The order of the tests matters, as an overdue date would pass the 30-day test too. With today at
// 1 March, 28 February is red, 1 to 30 March are green, and 31 March keeps the default colour.
QColor TChangeListFM::NextColor(const QDate& Next, const QDate& Today) {
  if (!Next.isValid()) return QColor();
  if (Next < Today) return QColor(Qt::red);
  if (Next < Today.addDays(30)) return QColor(Qt::darkGreen);
  return QColor();
}

void TChangeListFM::Refresh() {
  TBusy Busy;
  // Both IDs are taken before the reopening, which gives up the current rows; -1 stands for a list
  // without records.
  const int Model =
      HasRecords(taModel) ? taModel->FieldByName(QStringLiteral("ID"))->AsInteger() : -1;
  const int Row =
      HasRecords(taDevice) ? taDevice->FieldByName(QStringLiteral("ID"))->AsInteger() : -1;
  OpenWithParams(taModel);
  taModel->Locate(QStringLiteral("ID"), Model);
  if (!taDevice->Active()) taDevice->Open();
  // The place is looked for only after the consumable, because taDevice holds the places of the
  // row that taModel stands on.
  taDevice->Locate(QStringLiteral("ID"), Row);
}

void TChangeListFM::UpdateActions() {
  acGoDevice->setEnabled(HasRecords(taDevice));
}

// As the other tabs' "Устройство": the placement tab at the device and the
// latest entry of the consumable there.
void TChangeListFM::GoDevice() {
  if (!HasRecords(taDevice)) return;
  const int Element = taDevice->FieldByName(QStringLiteral("Element"))->AsInteger();
  Navigator().ShowPlace(QStringLiteral("M"), Element);
}
