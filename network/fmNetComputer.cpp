/*
 * Shows the network computers above and the card belonging to the current one below. taNode feeds
 * the upper grid through dsNode, and taUser takes its parameter from the row dsNode stands on, so
 * moving in the list changes the card. The constructor leaves taNode closed; RefreshNet has to be
 * called to fill it, and until then the refresh and place buttons are disabled. UpdateActions
 * keeps those two in step with the list after reloads and row changes.
 */
#include "fmNetComputer.h"

#include "BusyCursor.h"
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
#include "dgComputerPing.h"
#include "dgHistory.h"

#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The workplace key's column: its tenth letter is the Cyrillic "с".
const QString WorkplaceKey = QStringLiteral("IDWorkplaсe");

} // namespace

TNetComputerFM::TNetComputerFM(QWidget* Parent)
    : QWidget(Parent), tbMain(new QToolBar(this)), grDevice(new TDBGrid(this)),
      grUser(new TDBGrid(this)), spNet(new QSplitter(Qt::Vertical, this)),
      taNode(ListDataSet(this, QStringLiteral("taNode"), QStringLiteral("GridNodeList;1"),
                         cmdStoredProc)),
      dsNode(new TDataSource(this)), dsUser(new TDataSource(this)) {
  setObjectName(QStringLiteral("NetComputerFM"));
  setWindowTitle(QStringLiteral("Сеть"));
  // The master gets its dataset before the detail query is tied to it: :ID is filled from the ID
  // of the current row in dsNode.
  dsNode->SetDataSet(taNode);
  // The card follows the current computer.
  taUser =
      DetailDataSet(this, QStringLiteral("taUser"), QStringLiteral("EXECUTE GridNodeUserList :ID"),
                    dsNode, QStringLiteral("ID"));
  dsUser->SetDataSet(taUser);

  acPing = ToolAction(this, "acPing", QStringLiteral("Ping"), Img::Ping,
                      QStringLiteral("Сканирование компьютеров."));
  acRefresh = ToolAction(this, "acRefresh", QStringLiteral("Обновить"), Img::RefreshData,
                         QStringLiteral("Обновление."));
  acReport =
      ToolAction(this, "acReport", QString(), Img::Report, QStringLiteral("Список компьютеров."));
  acGoDevice = ToolAction(this, "acGoDevice", QStringLiteral("Место"), Img::GoPlace,
                          QStringLiteral("Рабочее место."));
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setIconSize(QSize(24, 24));
  for (QAction* A : {acPing, acRefresh, acReport, acGoDevice})
    tbMain->addAction(A);

  grDevice->setObjectName(QStringLiteral("grDevice"));
  grDevice->SetDataSource(dsNode);
  grDevice->SetColumns(
      {{QStringLiteral("Domain"), QStringLiteral("Имя"), 60},
       {QStringLiteral("Workplace"), QStringLiteral("Рабочее место"), 134},
       {QStringLiteral("Phone"), QStringLiteral("Тл."), 48, Qt::AlignCenter, true}});
  grDevice->SetFitColumns(true);
  AddHistoryAction(grDevice, QStringLiteral("DeviceUnit"), QStringLiteral("ID"),
                   QStringLiteral("Domain"));
  grDevice->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grUser->setObjectName(QStringLiteral("grUser"));
  grUser->SetDataSource(dsUser);
  grUser->SetColumns(
      {{QStringLiteral("Login"), QStringLiteral("Уч. запись"), 90, Qt::AlignLeft, true},
       {QStringLiteral("Name"), QStringLiteral("Пользователь"), 155},
       {QStringLiteral("Pass"), QStringLiteral("Пароль"), 60, Qt::AlignCenter, true}});
  grUser->setMinimumHeight(30);
  spNet->addWidget(grDevice);
  spNet->addWidget(grUser);
  AddQuickFilter(grDevice);
  AddQuickFilter(grUser);
  // Only the list has a stretch factor, so it takes the extra height when the window grows and the
  // card keeps its own.
  spNet->setStretchFactor(0, 1);
  // Qt treats these as proportions when they do not add up to the real height: the list starts
  // with about 400 of 487 parts.
  spNet->setSizes({400, 87});
  auto* L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->addWidget(tbMain);
  L->addWidget(spNet, 1);

  connect(acRefresh, &QAction::triggered, this, [this] {
    Guard([&] {
      // The current ID is read before RefreshNet reopens the list, which loses the position. An
      // empty list gives -1, and the first row is then current.
      RefreshNet(HasRecords(taNode) ? taNode->FieldByName(QStringLiteral("ID"))->AsInteger() : -1);
    });
    UpdateActions();
  });
  connect(acPing, &QAction::triggered, this, [] { Guard([] { TComputerPingDG::Run(); }); });
  connect(acReport, &QAction::triggered, this,
          [] { Guard([] { ViewReport(QStringLiteral("computer.list")); }); });
  connect(acGoDevice, &QAction::triggered, this, [this] { Guard([&] { GoDevice(); }); });
  connect(dsNode, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  // RefreshNet makes the same test, so a card query that did not open here is tried again at the
  // next reload.
  Guard([&] {
    if (!taUser->Active()) taUser->Open();
  });
  UpdateActions();
}

TNetComputerFM::~TNetComputerFM() {
}

void TNetComputerFM::RefreshNet(int ID) {
  // Busy lives to the end of the function and so covers the queries and the search.
  TBusy Busy;
  OpenWithParams(taNode);
  if (!taUser->Active()) taUser->Open();
  taNode->Locate(QStringLiteral("ID"), ID); // not found: the first row stays
  UpdateActions();
}

void TNetComputerFM::RefreshWorkPlace(int ID) {
  // Use the constant here: the name typed with a Latin "c" looks the same but is a different
  // string. Before the first load there is nothing to search, and the call does nothing.
  if (taNode->Active()) taNode->Locate(WorkplaceKey, ID);
}

void TNetComputerFM::UpdateActions() {
  // Refreshing needs only an open list, even an empty one; going to the place needs a current row.
  // Ping and the report depend on neither and stay enabled.
  acRefresh->setEnabled(taNode->Active());
  acGoDevice->setEnabled(HasRecords(taNode));
}

void TNetComputerFM::GoDevice() {
  if (!HasRecords(taNode)) return;
  const int Device = taNode->FieldByName(QStringLiteral("ID"))->AsInteger();
  // "V" goes with a device's ID; the users tab passes "W" with a workplace's key. The letter and
  // the kind of key must match.
  Navigator().ShowPlace(QStringLiteral("V"), Device);
}
