/*
 * Lists the user cards, shows the current one's details below and starts the work on them: import,
 * editing, deletion, reports, the configuration sheet and the jump to the workplace. The grid and
 * the detail texts share taDCUser through dsDCUser, so both follow its current row. Most commands
 * go through Perform, which runs the method and then sets the buttons anew; those that change
 * cards end in RefreshDCUser, which reloads the list and finds the row again. The constructor does
 * not open the list, so RefreshDCUser must run before there is anything to work on.
 */
#include "fmNetUser.h"

#include "BusyCursor.h"
#include "DBControls.h"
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
#include "dgHistory.h"
#include "dgUserDCScan.h"
#include "dgUserEdit.h"
#include "dgUserInstall.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TNetUserFM::TNetUserFM(QWidget* Parent)
    : QWidget(Parent), tbMain(new QToolBar(this)), btReport(new QToolButton(this)),
      pmReport(new QMenu(this)), grUsers(new TDBGrid(this)),
      taDCUser(ListDataSet(this, QStringLiteral("taDCUser"), QStringLiteral("GridDomainUser"),
                           cmdStoredProc)),
      spIgnore(ProcedureDataSet(this, "spIgnore", "IgnoreDomainUser", false)),
      dsDCUser(new TDataSource(this)) {
  setObjectName(QStringLiteral("NetUserFM"));
  setWindowTitle(QStringLiteral("Сеть"));
  dsDCUser->SetDataSet(taDCUser);

  acCheckUser = ToolAction(this, "acCheckUser", QString(), Img::DomainImport,
                          QStringLiteral("Перенос учётных записей из домена."));
  acUserInsert = ToolAction(this, "acUserInsert", QStringLiteral("Добавить"), Img::UserAdd);
  acUserEdit = ToolAction(this, "acUserEdit", QStringLiteral("Изменить"), Img::UserEdit);
  acUserDelete = ToolAction(this, "acUserDelete", QStringLiteral("Удалить"), Img::UserDelete);
  acRefresh = ToolAction(this, "acRefresh", QStringLiteral("Обновить"), Img::RefreshData,
                         QStringLiteral("Обновление списка"));
  acUserInfo = ToolAction(this, "acUserInfo", QStringLiteral("Карточка"), Img::Card);
  asReportList =
      ToolAction(this, "asReportList", QStringLiteral("Список пользователей"), Img::Report);
  acReportMail =
      ToolAction(this, "acReportMail", QStringLiteral("Внешние почтовые ящики"), Img::Report);
  acGoWorkplace = ToolAction(this, "acGoWorkplace", QStringLiteral("Место"), Img::PlacementTab,
                             QStringLiteral("Рабочее место."));
  acUserInstall = ToolAction(this, "acUserInstall", QString(), Img::InstallSheet,
                             QStringLiteral("Бланк конфигурирования компьютера."));
  pmReport->setObjectName(QStringLiteral("pmReport"));
  pmReport->addAction(asReportList);
  pmReport->addSeparator();
  pmReport->addAction(acReportMail);
  btReport->setObjectName(QStringLiteral("btReport"));
  btReport->setIcon(ToolBarIcon(Img::Report));
  btReport->setToolTip(QStringLiteral("Отчёты"));
  btReport->setMenu(pmReport);
  // The button has no action of its own; a click opens the menu at once.
  btReport->setPopupMode(QToolButton::InstantPopup);
  tbMain->setObjectName(QStringLiteral("tbMain"));
  tbMain->setIconSize(QSize(24, 24));
  tbMain->addAction(acCheckUser);
  tbMain->addSeparator();
  tbMain->addAction(acUserInsert);
  tbMain->addAction(acUserEdit);
  tbMain->addAction(acUserDelete);
  tbMain->addSeparator();
  tbMain->addAction(acRefresh);
  tbMain->addSeparator();
  tbMain->addAction(acUserInfo);
  tbMain->addSeparator();
  tbMain->addWidget(btReport);
  tbMain->addSeparator();
  tbMain->addAction(acGoWorkplace);
  // The sheet has no place of its own elsewhere: it gets a button here.
  tbMain->addAction(acUserInstall);

  grUsers->setObjectName(QStringLiteral("grUsers"));
  grUsers->SetDataSource(dsDCUser);
  grUsers->SetColumns(
      {{QStringLiteral("Login"), QStringLiteral("Уч. запись"), 120, Qt::AlignLeft, true},
       {QStringLiteral("Domain"), QStringLiteral("Домен"), 100, Qt::AlignLeft, true},
       {QStringLiteral("Name"), QStringLiteral("Имя"), 100},
       {QStringLiteral("Workplace"), QStringLiteral("Рабочее место"), 100},
       {QStringLiteral("Phone"), QStringLiteral("Тл."), 48, Qt::AlignCenter, true}});
  grUsers->SetFitColumns(true);
  AddHistoryAction(grUsers, QStringLiteral("User"), QStringLiteral("ID"), QStringLiteral("Login"));
  grUsers->horizontalHeader()->setSectionsMovable(true);
  // The keys are tied to the same actions as the toolbar buttons, so both ways lead to one method.
  grUsers->BindKey(Qt::Key_Insert, acUserInsert);
  grUsers->BindKey(Qt::Key_Delete, acUserDelete);
  connect(grUsers, &TDBGrid::RowDoubleClicked, this, [this] {
    // A double click takes the path of the edit button, and only while UpdateActions has left it
    // enabled.
    if (acUserEdit->isEnabled()) acUserEdit->trigger();
  });

  // The current card's details under the list, read-only.
  auto* Detail = new QWidget(this);
  Detail->setObjectName(QStringLiteral("pnDetail"));
  auto* G = new QGridLayout(Detail);
  // Makes a display text bound to the current row; it changes with the row and needs no code
  // elsewhere in this class.
  auto Text = [&](const char* Name, const char* Field, bool Fixed) {
    auto* T = new TDBText(Detail);
    T->setObjectName(QLatin1String(Name));
    T->SetDataSource(dsDCUser);
    T->SetDataField(QLatin1String(Field));
    if (Fixed) T->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return T;
  };
  edLogin = Text("edLogin", "Login", false);
  edPass = Text("edPass", "Pass", true);
  edName = Text("edName", "Name", false);
  edMail = Text("edMail", "EMail", false);
  edMailPass = Text("edMailPass", "MailPass", true);
  edGroup = Text("edGroup", "EMailGroup", false);
  edSkype = Text("edSkype", "SkypeLogin", false);
  edSkypePass = Text("edSkypePass", "SkypePass", true);
  // Each entry is one line of the panel. With a Second, the values take columns 1 and 2, as
  // edLogin and edPass do; with a null Second, the first value spans both, as edName does.
  const struct {
    const char* Caption;
    TDBText *First, *Second;
  } Lines[] = {{"Учётная запись и пароль", edLogin, edPass},
               {"Наименование", edName, nullptr},
               {"Почтовый ящик и пароль", edMail, edMailPass},
               {"Группа", edGroup, nullptr},
               {"Учётная запись Skype", edSkype, edSkypePass}};
  int Row = 0;
  for (const auto& L : Lines) {
    // The captions are UTF-8 bytes in plain char strings. QLatin1String, enough for the object and
    // field names above, would garble the Cyrillic here.
    G->addWidget(new QLabel(QString::fromUtf8(L.Caption), Detail), Row, 0);
    G->addWidget(L.First, Row, 1, 1, L.Second ? 1 : 2);
    if (L.Second) G->addWidget(L.Second, Row, 2);
    ++Row;
  }
  auto* V = new QVBoxLayout(this);
  V->setContentsMargins(0, 0, 0, 0);
  V->addWidget(tbMain);
  V->addWidget(grUsers, 1);
  AddQuickFilter(grUsers);
  V->addWidget(Detail);

  Perform(acCheckUser, &TNetUserFM::CheckUser);
  Perform(acUserInsert, &TNetUserFM::UserInsert);
  Perform(acUserEdit, &TNetUserFM::UserEdit);
  Perform(acUserDelete, &TNetUserFM::UserDelete);
  Perform(acUserInfo, &TNetUserFM::UserInfo);
  Perform(acGoWorkplace, &TNetUserFM::GoWorkplace);
  Perform(acUserInstall, &TNetUserFM::UserInstall);
  // Connected by hand because RefreshDCUser takes an argument, while Perform accepts only methods
  // without one.
  connect(acRefresh, &QAction::triggered, this, [this] {
    Guard([&] { RefreshDCUser(-1); });
    UpdateActions();
  });
  connect(asReportList, &QAction::triggered, this,
          [] { Guard([] { ViewReport(QStringLiteral("user.list")); }); });
  connect(acReportMail, &QAction::triggered, this,
          [] { Guard([] { ViewReport(QStringLiteral("mail.box")); }); });
  connect(dsDCUser, &TDataSource::DataChange, this, [this] { UpdateActions(); });
  // The list is still closed, so this disables the seven actions UpdateActions looks after.
  // Refresh is not among them and can open the list for the first time.
  UpdateActions();
}

TNetUserFM::~TNetUserFM() {
}

// Ties an action to a method without parameters. Slot is captured by value because the connection
// outlives this call; the inner lambda may use references, as it runs within the click. The
// buttons are set after the guarded part, so also when the method returned early.
void TNetUserFM::Perform(QAction* A, void (TNetUserFM::*Slot)()) {
  connect(A, &QAction::triggered, this, [this, Slot] {
    Guard([&] { (this->*Slot)(); });
    UpdateActions();
  });
}

int TNetUserFM::CurrentID() const {
  // -1 stands for "no card". RefreshDCUser reads the same number as "stay on the current card",
  // and TUserEditDG::Run makes a new card for it.
  return HasRecords(taDCUser) ? taDCUser->FieldByName(QStringLiteral("ID"))->AsInteger() : -1;
}

void TNetUserFM::RefreshDCUser(int ID) {
  TBusy Busy;
  // This must come before the reopening, which loses the current row. Standing on card 12, a call
  // with -1 turns into 12, and 12 is looked up again after the load. With no current card it stays
  // -1 and the search finds nothing.
  if (ID == -1) ID = CurrentID();
  OpenWithParams(taDCUser);
  taDCUser->Locate(QStringLiteral("ID"), ID);
  UpdateActions();
}

void TNetUserFM::RefreshWorkplace(int ID) {
  if (!taDCUser->Active()) return;
  // The jump to the first card keeps the previous one, which belongs to another workplace, from
  // staying current after a failed search.
  if (!taDCUser->Locate(QStringLiteral("WorkplaceID"), ID)) taDCUser->First();
}

void TNetUserFM::UpdateActions() {
  // Two conditions are told apart: an open list is enough to add or import, while editing,
  // deleting and the card report need a row.
  const bool Open = taDCUser->Active(), Rows = HasRecords(taDCUser);
  acUserInsert->setEnabled(Open);
  acUserEdit->setEnabled(Rows);
  acUserDelete->setEnabled(Rows);
  acUserInfo->setEnabled(Rows);
  acUserInstall->setEnabled(Open);
  acCheckUser->setEnabled(taDCUser->Active());
  // Rows is tested first, so the workplace field is read only when there is a current row.
  acGoWorkplace->setEnabled(Rows &&
                            !taDCUser->FieldByName(QStringLiteral("WorkplaceID"))->IsNull());
}

void TNetUserFM::CheckUser() {
  TUserDCScanDG::Run();
  // Reloaded however the dialog ended, since its result does not tell whether accounts were
  // imported; the current card is kept.
  RefreshDCUser(-1);
}

void TNetUserFM::UserInsert() {
  // The new card's ID is taken from the editor's dataset, which still holds the saved row after
  // the dialog closes. Passing -1 to the reload would return to the card that was current before.
  if (TUserEditDG::Run(-1))
    RefreshDCUser(TUserEditDG::Instance()->taData->FieldByName(QStringLiteral("ID"))->AsInteger());
}

void TNetUserFM::UserEdit() {
  if (!HasRecords(taDCUser)) return;
  // The reload brings the saved values into the list; the card stays current, and a cancelled edit
  // leaves the list alone.
  if (TUserEditDG::Run(CurrentID())) RefreshDCUser(-1);
}

// The card leaves the list through the database, which keeps it out of later
// imports; the list then stands on the card before it.
void TNetUserFM::UserDelete() {
  if (!HasRecords(taDCUser)) return;
  auto Text = [&](const char* Field) {
    return taDCUser->FieldByName(QLatin1String(Field))->AsString();
  };
  // The question names the card as "domain/login: name", for instance "DOM/user1: Name".
  if (!ConfirmDelete(Text("Domain") + QLatin1Char('/') + Text("Login") + QStringLiteral(": ") +
                     Text("Name")))
    return;
  ExecWithParams(spIgnore, {CurrentID()});
  // The list in memory still holds the deleted card, so the step back works on the old rows and
  // must come between the procedure and the reload. With cards 5, 8 and 9 and 8 deleted, it goes
  // to 5, and the reload finds 5 again. For the first card there is none before it; the reload
  // does not find its ID and the first remaining row is current.
  taDCUser->Prior();
  RefreshDCUser(-1);
}

void TNetUserFM::UserInfo() {
  if (!HasRecords(taDCUser)) return;
  // Card 57 gives "user.info&rs:Command=Render&ID=57".
  ViewReport(QStringLiteral("user.info&rs:Command=Render&ID=%1").arg(CurrentID()));
}

void TNetUserFM::GoWorkplace() {
  if (!HasRecords(taDCUser)) return;
  const TField* Place = taDCUser->FieldByName(QStringLiteral("WorkplaceID"));
  // A card without a workplace ends here, before its empty key is read as a number.
  if (Place->IsNull()) return;
  const int Workplace = Place->AsInteger();
  Navigator().ShowPlace(QStringLiteral("W"), Workplace);
}

void TNetUserFM::UserInstall() {
  if (!taDCUser->Active()) return;
  // The sheet is loaded and made in the dialog's own dataset, so the list is not reloaded
  // afterwards, unlike after an import, an edit or a deletion.
  TUserInstallDG::Run(CurrentID());
}
