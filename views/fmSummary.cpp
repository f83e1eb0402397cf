/*
 * Builds a dashboard page of three charts and one switchable list. Refresh opens the datasets, has
 * the Fill methods rebuild the charts from them, and then restores the list. While reading rows, a
 * Fill method also records a key per bar category or slice (FDepartments, FYears, FFirstComputer);
 * a click's index looks that key up, so keys and drawn items must grow in step. ShowList swaps the
 * dataset behind dsList, which both the grid and GoComponent follow. The constructor does not call
 * Refresh, so the charts hold no data until a caller does.
 */
#include "fmSummary.h"

#include "DBGrid.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraReports.h"
#include "Navigator.h"
#include "QuickFilter.h"
#include "ToolAction.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QGridLayout>
#include <QHorizontalStackedBarSeries>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

namespace {

QChartView* NewChart(QWidget* Parent, const char* Name, const QString& Title) {
  auto* Chart = new QChart;
  Chart->setTitle(Title);
  Chart->setAnimationOptions(QChart::NoAnimation);
  Chart->legend()->setAlignment(Qt::AlignBottom);
  // The view takes ownership of the chart and Parent owns the view, so neither is deleted by hand.
  auto* View = new QChartView(Chart, Parent);
  View->setObjectName(QLatin1String(Name));
  View->setRenderHint(QPainter::Antialiasing);
  View->setMinimumHeight(220);
  return View;
}

// The chart's axes go with its series: a refresh builds both anew.
void ClearChart(QChart* Chart) {
  // This deletes the series with their bar sets or slices, and their click connections go too. The
  // calling Fill method's series pointer dangles until it assigns the new one.
  Chart->removeAllSeries();
  for (QAbstractAxis* Axis : Chart->axes()) {
    // removeAxis hands ownership back to the caller, so without the delete a refresh would leak
    // the old axes. The loop runs over a list returned by value, which the removal does not
    // disturb.
    Chart->removeAxis(Axis);
    delete Axis;
  }
}

QLabel* LinkLabel(QWidget* Parent, const char* Name) {
  auto* Label = new QLabel(Parent);
  Label->setObjectName(QLatin1String(Name));
  Label->setTextFormat(Qt::RichText);
  Label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  return Label;
}

// The "#" target leads nowhere: a click matters through linkActivated, which the constructor
// connects to ShowList. Escaping keeps characters such as < and & in Text from being read as
// markup.
QString Link(const QString& Text) {
  return QStringLiteral("<a href=\"#\">%1</a>").arg(Text.toHtmlEscaped());
}

} // namespace

TSummaryFM::TSummaryFM(QWidget* Parent)
    : QWidget(Parent), tbSummary(new QToolBar(this)),
      chKinds(NewChart(this, "chKinds", QStringLiteral("Устройства по видам в подразделениях"))),
      chYears(NewChart(this, "chYears", QStringLiteral("Оборудование по году выпуска"))),
      chOnline(NewChart(this, "chOnline",
                        QStringLiteral("Компьютеры при последней проверке доступности"))),
      srKinds(nullptr), srYears(nullptr), srOnline(nullptr),
      laWarranty(LinkLabel(this, "laWarranty")), laReplace(LinkLabel(this, "laReplace")),
      laList(new QLabel(this)), grList(new TDBGrid(this)),
      taKinds(ProcedureDataSet(this, "taKinds", "SummaryKinds")),
      taYears(ProcedureDataSet(this, "taYears", "SummaryYears")),
      taOnline(ProcedureDataSet(this, "taOnline", "SummaryOnline")),
      taWarranty(ProcedureDataSet(this, "taWarranty", "SummaryWarranty")),
      taWarrantyCount(ProcedureDataSet(this, "taWarrantyCount", "SummaryWarrantyCount")),
      taReplace(ProcedureDataSet(this, "taReplace", "SummaryReplace")),
      taYear(ProcedureDataSet(this, "taYear", "SummaryYearList")), dsList(new TDataSource(this)) {
  setObjectName(QStringLiteral("SummaryFM"));
  // A large register's warranties run to tens of thousands: read as the
  // list is scrolled, counted apart.
  for (TDataSet* Paged : {taYear, taWarranty})
    Paged->SetPaging(200, QStringLiteral("@From"), QStringLiteral("@Count"));
  acRefresh = ToolAction(this, "acRefresh", QStringLiteral("Обновить"), Img::RefreshData,
                         QStringLiteral("Прочитать сводку заново."));
  acPrint = ToolAction(this, "acPrint", QStringLiteral("Печать"), Img::Print,
                       QStringLiteral("Сводка для печати."));
  tbSummary->setObjectName(QStringLiteral("tbSummary"));
  tbSummary->setIconSize(QSize(24, 24));
  tbSummary->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbSummary->addAction(acRefresh);
  tbSummary->addAction(acPrint);
  connect(acRefresh, &QAction::triggered, this, [this] { Guard([&] { Refresh(); }); });
  connect(acPrint, &QAction::triggered, this,
          [] { Guard([] { ViewReport(QStringLiteral("summary")); }); });

  laList->setObjectName(QStringLiteral("laList"));
  QFont Bold = laList->font();
  Bold.setBold(true);
  laList->setFont(Bold);
  connect(laWarranty, &QLabel::linkActivated, this,
          [this] { Guard([&] { ShowList(lsWarranty); }); });
  connect(laReplace, &QLabel::linkActivated, this, [this] { Guard([&] { ShowList(lsReplace); }); });
  grList->setObjectName(QStringLiteral("grList"));
  grList->SetDataSource(dsList);
  // The columns are set once while the dataset behind them changes, so taWarranty, taReplace and
  // taYear must all supply these four fields. What Day means differs by list, and the heading in
  // laList tells which date it is.
  grList->SetColumns({{QStringLiteral("Day"), QStringLiteral("Дата"), 76, Qt::AlignCenter},
                      {QStringLiteral("Place"), QStringLiteral("Где стоит"), 260},
                      {QStringLiteral("Name"), QStringLiteral("Что"), 200},
                      {QStringLiteral("Number"), QStringLiteral("Номер"), 110}});
  connect(grList, &TDBGrid::RowDoubleClicked, this, [this] { Guard([&] { GoComponent(); }); });

  auto* ListPanel = new QWidget(this);
  auto* ListLayout = new QVBoxLayout(ListPanel);
  ListLayout->setContentsMargins(0, 0, 0, 0);
  ListLayout->addWidget(laWarranty);
  ListLayout->addWidget(laReplace);
  ListLayout->addWidget(laList);
  ListLayout->addWidget(grList, 1);
  AddQuickFilter(grList);

  auto* Grid = new QGridLayout;
  Grid->addWidget(chKinds, 0, 0);
  Grid->addWidget(chOnline, 0, 1);
  Grid->addWidget(chYears, 1, 0);
  Grid->addWidget(ListPanel, 1, 1);
  // Spare width is shared 3 to 2: of 1000 pixels the bar charts get about 600, the pie and the
  // list about 400, if minimum sizes allow.
  Grid->setColumnStretch(0, 3);
  Grid->setColumnStretch(1, 2);
  auto* L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(tbSummary);
  L->addLayout(Grid, 1);
}

void TSummaryFM::Refresh() {
  // Read once, so the warranty list, its count and the replacements use the same day even if
  // midnight passes between the queries.
  const QDate Today = QDate::currentDate();
  OpenWithParams(taKinds);
  OpenWithParams(taYears);
  OpenWithParams(taOnline);
  OpenWithParams(taWarranty, {QVariant(Today), int(WarrantyDays)});
  OpenWithParams(taWarrantyCount, {QVariant(Today), int(WarrantyDays)});
  OpenWithParams(taReplace, {QVariant(Today), int(ReplaceDays)});
  FillKinds();
  FillYears();
  FillOnline();
  // The warranty total comes from its own query because taWarranty is paged; taReplace is not, so
  // its RecordCount serves below.
  laWarranty->setText(
      Link(QStringLiteral("Гарантия заканчивается в ближайшие %1 дней: %2")
               .arg(WarrantyDays)
               .arg(taWarrantyCount->FieldByName(QStringLiteral("Items"))->AsInteger())));
  laReplace->setText(Link(QStringLiteral("Замены расходных материалов в ближайшие %1 дней: %2")
                              .arg(ReplaceDays)
                              .arg(taReplace->RecordCount())));
  // Keeps the user's list across a refresh. A year list is reopened with the year still held in
  // its @Year parameter, and its heading stays valid. Otherwise the replacements stay if they were
  // showing, and any other state, such as the first refresh, falls back to warranties.
  if (dsList->DataSet() == taYear && taYear->Active())
    OpenWithParams(taYear, {taYear->Parameters().ParamByName(QStringLiteral("@Year")).Value()});
  else
    ShowList(dsList->DataSet() == taReplace ? lsReplace : lsWarranty);
}

// The warranty and replacement cases run no query: they show what Refresh last opened and ignore
// Year.
void TSummaryFM::ShowList(TList List, int Year) {
  switch (List) {
  case lsWarranty:
    laList->setText(QStringLiteral("Гарантия заканчивается (дата окончания)"));
    dsList->SetDataSet(taWarranty);
    break;
  case lsReplace:
    laList->setText(QStringLiteral("Замены расходных материалов (дата по прогнозу)"));
    dsList->SetDataSet(taReplace);
    break;
  case lsYear:
    // Opened before the heading and dsList change, so an exception thrown here leaves both as they
    // were.
    OpenWithParams(taYear, {Year});
    laList->setText(QStringLiteral("Оборудование %1 года выпуска (дата изготовления)").arg(Year));
    dsList->SetDataSet(taYear);
    break;
  }
}

// Turns rows of department, kind and count into one bar set per kind, with one value per
// department. A new department is noticed by comparing with the last one, so a department's rows
// must come together, with one row per kind.
void TSummaryFM::FillKinds() {
  QChart* Chart = chKinds->chart();
  ClearChart(Chart);
  FDepartments.clear();
  srKinds = new QHorizontalStackedBarSeries;
  srKinds->setObjectName(QStringLiteral("srKinds"));
  QStringList Names;
  QMap<int, QBarSet*> Sets; // by kind, in the order they first come
  QList<QBarSet*> Order;
  for (taKinds->First(); !taKinds->Eof(); taKinds->Next()) {
    const int Department = taKinds->FieldByName(QStringLiteral("Department"))->AsInteger();
    if (FDepartments.isEmpty() || FDepartments.last() != Department) {
      FDepartments.append(Department);
      Names.append(taKinds->FieldByName(QStringLiteral("DepartmentName"))->AsString());
    }
    const int Kind = taKinds->FieldByName(QStringLiteral("Kind"))->AsInteger();
    // A reference into the map: a kind not met before yields a null pointer, and assigning Set
    // stores the new bar set there.
    QBarSet*& Set = Sets[Kind];
    if (!Set) {
      Set = new QBarSet(taKinds->FieldByName(QStringLiteral("KindName"))->AsString());
      Order.append(Set);
    }
    // Fills in zeros for earlier departments that lack this kind. If a kind first appears in the
    // third department, the size is 3, two zeros go in, and the count lands at index 2, under its
    // own category.
    while (Set->count() < FDepartments.size() - 1)
      Set->append(0);
    Set->append(taKinds->FieldByName(QStringLiteral("Devices"))->AsInteger());
  }
  for (QBarSet* Set : Order) {
    // Pads the tail as well: with three departments, a kind found just in the first holds one
    // value and gets two zeros.
    while (Set->count() < FDepartments.size())
      Set->append(0);
    // Index is the category's position within the set, which the padding keeps equal to the
    // position in FDepartments.
    connect(Set, &QBarSet::clicked, this, [this](int Index) {
      Guard([&] {
        if (Index >= 0 && Index < FDepartments.size())
          Navigator().ShowPlace(QStringLiteral("D"), FDepartments[Index]);
      });
    });
  }
  srKinds->append(Order);
  // The series and the axis must both belong to the chart before attachAxis can tie them together.
  Chart->addSeries(srKinds);
  auto* Departments = new QBarCategoryAxis;
  Departments->append(Names);
  Chart->addAxis(Departments, Qt::AlignLeft);
  srKinds->attachAxis(Departments);
  auto* Counts = new QValueAxis;
  Counts->setLabelFormat(QStringLiteral("%d"));
  Chart->addAxis(Counts, Qt::AlignBottom);
  srKinds->attachAxis(Counts);
  // Seventeen or more kinds hide the legend.
  Chart->legend()->setVisible(Order.size() <= 16);
}

// A single set needs no padding: the year, its label and its count are appended together for a
// row. Years without a row leave no gap, so 2015 and 2018 may stand side by side.
void TSummaryFM::FillYears() {
  QChart* Chart = chYears->chart();
  ClearChart(Chart);
  FYears.clear();
  srYears = new QBarSeries;
  srYears->setObjectName(QStringLiteral("srYears"));
  auto* Set = new QBarSet(QStringLiteral("Единиц оборудования"));
  QStringList Names;
  for (taYears->First(); !taYears->Eof(); taYears->Next()) {
    FYears.append(taYears->FieldByName(QStringLiteral("Year"))->AsInteger());
    Names.append(QString::number(FYears.last()));
    Set->append(taYears->FieldByName(QStringLiteral("Items"))->AsInteger());
  }
  // The handler reads FYears at click time; showing a year's list leaves the charts untouched, so
  // the clicked bar set survives the call.
  connect(Set, &QBarSet::clicked, this, [this](int Index) {
    Guard([&] {
      if (Index >= 0 && Index < FYears.size()) ShowList(lsYear, FYears[Index]);
    });
  });
  srYears->append(Set);
  Chart->addSeries(srYears);
  auto* Years = new QBarCategoryAxis;
  Years->append(Names);
  Chart->addAxis(Years, Qt::AlignBottom);
  srYears->attachAxis(Years);
  auto* Counts = new QValueAxis;
  Counts->setLabelFormat(QStringLiteral("%d"));
  Chart->addAxis(Counts, Qt::AlignLeft);
  srYears->attachAxis(Counts);
  Chart->legend()->setVisible(false);
}

void TSummaryFM::FillOnline() {
  QChart* Chart = chOnline->chart();
  ClearChart(Chart);
  FFirstComputer.clear();
  srOnline = new QPieSeries;
  srOnline->setObjectName(QStringLiteral("srOnline"));
  for (taOnline->First(); !taOnline->Eof(); taOnline->Next()) {
    const QString State = taOnline->FieldByName(QStringLiteral("State"))->AsString();
    const int Count = taOnline->FieldByName(QStringLiteral("Computers"))->AsInteger();
    // Any state other than Y or N counts as not checked.
    const QString Name = State == QLatin1String("Y")   ? QStringLiteral("Отвечали")
                         : State == QLatin1String("N") ? QStringLiteral("Не отвечали")
                                                       : QStringLiteral("Не проверялись");
    // The label carries both name and count, as in "Отвечали: 12", which is why the legend can be
    // hidden.
    QPieSlice* Slice = srOnline->append(QStringLiteral("%1: %2").arg(Name).arg(Count), Count);
    Slice->setLabelVisible(true);
    FFirstComputer.append(taOnline->FieldByName(QStringLiteral("First"))->AsInteger());
  }
  connect(srOnline, &QPieSeries::clicked, this, [this](QPieSlice* Slice) {
    Guard([&] {
      // The signal passes the slice, not its index. Slices keep the order they were appended in,
      // so the position found here matches FFirstComputer.
      const int Index = srOnline->slices().indexOf(Slice);
      if (Index >= 0 && Index < FFirstComputer.size())
        Navigator().ShowNetDevice(FFirstComputer[Index]);
    });
  });
  Chart->addSeries(srOnline);
  Chart->legend()->setVisible(false);
}

// Works on the current row of whichever list is showing, so all three list datasets must also
// supply Class and ID. Does nothing when HasRecords reports no rows.
void TSummaryFM::GoComponent() {
  TDataSet* D = dsList->DataSet();
  if (!HasRecords(D)) return;
  Navigator().ShowPlace(D->FieldByName(QStringLiteral("Class"))->AsString(),
                        D->FieldByName(QStringLiteral("ID"))->AsInteger());
}
