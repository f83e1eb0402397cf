/*
 * Runs the main window, whose tab forms are built when first shown and then kept. The tab number
 * indexes the table of captions, the pages, the forms, their recipes and the change bars alike.
 * Showing a tab leads to TabShown, which creates the form; another user's change leads to
 * OthersChanged, which raises a bar and leaves the refresh to the user. The constructor also fills
 * the version tab and may start an update, so the default connection has to be set before the
 * window is made.
 */
#include "fmMain.h"

#include "ChangedBar.h"
#include "Connection.h"
#include "DBMemo.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraImages.h"
#include "KovraModule.h"
#include "KovraRegistry.h"
#include "KovraReports.h"
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"
#include "Navigator.h"
#include "dgExport.h"
#include "dgImport.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Name is read as Latin-1 and becomes the page's object name; Caption is read as UTF-8 because it
// holds Cyrillic.
struct TTabInfo {
  const char* Name;
  const char* Caption;
  int Icon;
};

// Rows must stand in the order of TTab: pages are added in this order, and ShowTab compares the
// control's index with a TTab value directly. The version tab has to stay last, since the loops
// over tabs with forms stop just before it.
const TTabInfo Tabs[TMainFM::TabCount] = {
    {"tsLayout", "Размещение техники", 62},
    {"tsModel", "Модель", 63},
    {"tsDocument", "Документ", 61},
    {"tsChage", "Расходные материалы", 4},
    {"tsNet", "Сеть компьютеров", 66},
    {"tsUser", "Пользователи", 64},
    {"tsSearch", "Поиск", 68},
    {"tsJournal", "Журнал изменений", 5},
    {"tsSummary", "Сводка", 16},
    {"tsVersioan", "Версия", 8},
};

} // namespace

TMainFM::TMainFM(QWidget* Parent) : QWidget(Parent), pcMain(new QTabWidget(this)) {
  setObjectName(QStringLiteral("MainFM"));
  setWindowTitle(QStringLiteral("Вычислительная техника"));
  setWindowIcon(ToolBarIcon(Img::PlacementTab));
  resize(1107, 695);
  QFont F(QStringLiteral("Tahoma"));
  F.setPointSize(9);
  setFont(F);

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(3, 3, 3, 3);
  mmMain = new QMenuBar(this);
  mmMain->setObjectName(QStringLiteral("mmMain"));
  QMenu* Data = mmMain->addMenu(QStringLiteral("Данные"));
  acImport = Data->addAction(QStringLiteral("Импорт из таблицы…"));
  acImport->setObjectName(QStringLiteral("acImport"));
  acImport->setToolTip(QStringLiteral("Загрузить в реестр таблицу, сохранённую как CSV"));
  connect(acImport, &QAction::triggered, this, [this] { Guard([&] { ImportTable(); }); });
  acExport = Data->addAction(QStringLiteral("Выгрузить реестр…"));
  acExport->setObjectName(QStringLiteral("acExport"));
  acExport->setToolTip(QStringLiteral("Весь реестр в виде для импорта из таблицы"));
  connect(acExport, &QAction::triggered, this, [this] {
    Guard([&] {
      TExportDG Dialog(this);
      Dialog.exec();
    });
  });
  Layout->setMenuBar(mmMain);
  Layout->addWidget(pcMain);
  pcMain->setObjectName(QStringLiteral("pcMain"));
  for (int I = 0; I < TabCount; ++I) {
    auto* Sheet = new QWidget;
    Sheet->setObjectName(QLatin1String(Tabs[I].Name));
    auto* SheetLayout = new QVBoxLayout(Sheet);
    SheetLayout->setContentsMargins(0, 0, 0, 0);
    FSheets[I] = Sheet;
    // The version tab has no form to refresh, so it gets no bar. On the other pages the bar enters
    // the layout first and the form is appended by TabShown, which puts the bar above it.
    if (I != tsVersioan) {
      FChanged[I] = new TChangedBar(Sheet);
      SheetLayout->addWidget(FChanged[I]);
      connect(FChanged[I], &TChangedBar::Refresh, this, [this, I] {
        Guard([&] {
          if (FForms[I] && FTabForms[I].Refresh) FTabForms[I].Refresh(FForms[I]);
        });
      });
    }
    pcMain->addTab(Sheet, ToolBarIcon(Tabs[I].Icon), QString::fromUtf8(Tabs[I].Caption));
  }

  // The version tab.
  QWidget* Version = FSheets[tsVersioan];
  laFile = new QLabel(QStringLiteral("Изменения в программе:"), Version);
  laVersion = new QLabel(Version);
  laVersion->setObjectName(QStringLiteral("laVersion"));
  laVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  mmChange = new TDBMemo(Version);
  mmChange->setObjectName(QStringLiteral("mmChange"));
  mmChange->setReadOnly(true);
  auto* Top = new QHBoxLayout;
  Top->addWidget(laFile);
  Top->addStretch();
  Top->addWidget(laVersion);
  // The cast holds because the loop above gave each page a QVBoxLayout.
  auto* VersionLayout = static_cast<QVBoxLayout*>(Version->layout());
  VersionLayout->setContentsMargins(4, 4, 4, 4);
  VersionLayout->addLayout(Top);
  VersionLayout->addWidget(mmChange);

  // Both datasets are only prepared here; CheckProgramVersion opens them after the memo has been
  // bound.
  taVersionMax = ProcedureDataSet(this, "taVersionMax", "CheckVersionMax");
  taVersionChange = ProcedureDataSet(this, "taVersionChange", "CheckVersionChange");
  dsVersionChange = new TDataSource(this);
  dsVersionChange->SetDataSet(taVersionChange);
  mmChange->SetDataSource(dsVersionChange);
  mmChange->SetDataField(QStringLiteral("Change"));

  // Each setter changes one measure and takes the other from the window as it stands, so the order
  // of restoring does not matter. PixelsPerInch is given for saving but ignored on restoring.
  stMain.Add(
      QStringLiteral("Height"), [this] { return height(); },
      [this](const QVariant& V) { resize(width(), V.toInt()); });
  stMain.Add(
      QStringLiteral("Left"), [this] { return x(); },
      [this](const QVariant& V) { move(V.toInt(), y()); });
  stMain.Add(
      QStringLiteral("PixelsPerInch"), [this] { return logicalDpiY(); }, [](const QVariant&) {});
  stMain.Add(
      QStringLiteral("Top"), [this] { return y(); },
      [this](const QVariant& V) { move(x(), V.toInt()); });
  stMain.Add(
      QStringLiteral("Width"), [this] { return width(); },
      [this](const QVariant& V) { resize(V.toInt(), height()); });

  StartProgram = [](const QString& Program) { return QProcess::startDetached(Program, {}); };
  // The quit is queued because the constructor can ask for it before the message loop runs, when a
  // direct quit() would have no effect.
  RequestQuit = [] {
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  };

  // The window is made with the version tab showing, so that the first tab
  // the user opens is announced by currentChanged and gets its first call.
  pcMain->setCurrentIndex(tsVersioan);
  connect(pcMain, &QTabWidget::currentChanged, this,
          [this](int Index) { Guard([&] { TabShown(Index); }); });

  // Others' changes: a bar over each tab that shows them, never a refresh
  // under the user's hands.
  if (TConnection* C = TConnection::Default(); C && C->Connected())
    FWatch = C->BackEnd().WatchChanges(*C, [this](const QString& Table) { OthersChanged(Table); });

  // The check must precede the report: it opens the notes and may set FUpdating, and ReportStarted
  // reads both.
  laVersion->setText(VersionWithDate(QStringLiteral("Версия "), true));
  CheckProgramVersion();
  ReportStarted();
}

// The self-update's end-to-end test starts the program unattended: with
// VANTORIX_STARTED_REPORT naming a file, a program that is not updating
// itself writes there its process number, which version runs and the notes
// it shows, and ends.
void TMainFM::ReportStarted() {
  const QString Report = qEnvironmentVariable("VANTORIX_STARTED_REPORT");
  if (Report.isEmpty() || FUpdating) return;
  // QSaveFile puts the file in place at commit(), so whoever waits for the report does not find it
  // half written.
  QSaveFile File(Report);
  const QString Notes = taVersionChange->Active() && !taVersionChange->IsEmpty()
                            ? taVersionChange->FieldByName(QStringLiteral("Change"))->AsString()
                            : QString();
  // The process number and version take the first two lines; the notes come last so that they can
  // run over several.
  if (File.open(QIODevice::WriteOnly))
    File.write((QString::number(QCoreApplication::applicationPid()) + QLatin1Char('\n') +
                GetFileVersionKey(QStringLiteral("*")) + QLatin1Char('\n') + Notes)
                   .toUtf8());
  File.commit();
  RequestQuit();
}

// Dropping the navigator here also withdraws the global pointer to it while the window's members
// still exist.
TMainFM::~TMainFM() {
  stMain.SaveIfNeeded();
  SetNavigator(std::unique_ptr<TNavigator>());
}

void TMainFM::ViewReport(const QString& Report) {
  ::ViewReport(Report);
}

QString TMainFM::VersionLabel() const {
  return laVersion->text();
}

QString TMainFM::ChangeNotes() const {
  return mmChange->toPlainText();
}

// A form already built is not replaced; for it, only the new refresh and table list take effect.
void TMainFM::SetTabForm(TTab Tab, const TTabForm& Form) {
  FTabForms[Tab] = Form;
}

void TMainFM::SetNavigator(std::unique_ptr<TNavigator> Value) {
  // The global pointer is cleared before the old navigator is destroyed, and only if it is still
  // this window's own, so one set by someone else stays.
  if (FNavigator && &Navigator() == FNavigator.get()) ::SetNavigator(nullptr);
  FNavigator = std::move(Value);
  if (FNavigator) ::SetNavigator(FNavigator.get());
}

void TMainFM::ShowTab(TTab Tab) {
  // Setting the index a tab control already has emits no currentChanged, so TabShown is called
  // directly. Either way a registered form exists on return, which the navigator relies on.
  if (pcMain->currentIndex() == Tab)
    TabShown(Tab);
  else
    pcMain->setCurrentIndex(Tab);
}

void TMainFM::OthersChanged(const QString& Table) {
  for (int I = 0; I < tsVersioan; ++I) {
    // A tab not opened yet needs no bar, as its form is still to be created.
    if (!FForms[I] || !FChanged[I] || !FTabForms[I].Refresh) continue;
    const QStringList& Shown = FTabForms[I].Tables;
    // An empty table name matches every opened tab that can refresh. With the tables registered at
    // start-up, a change in Trademark marks the model tab, and also the layout, search and journal
    // tabs, which list no tables, but not the document tab.
    if (Table.isEmpty() || Shown.isEmpty() || Shown.contains(Table)) FChanged[I]->show();
  }
}

void TMainFM::ImportTable() {
  TImportDG Dialog(this);
  if (Dialog.exec() != QDialog::Accepted) return;
  // After the user's own import the opened forms are refreshed at once, whatever tables they list,
  // and a bar left from earlier changes is hidden because its refresh has just been done.
  for (int I = 0; I < tsVersioan; ++I)
    if (FForms[I] && FTabForms[I].Refresh) {
      FTabForms[I].Refresh(FForms[I]);
      if (FChanged[I]) FChanged[I]->hide();
    }
}

void TMainFM::TabShown(int Index) {
  // A tab control reports -1 when it has no current page. A form already recorded ends the call,
  // so creation and first call happen once per tab.
  if (Index < 0 || Index >= tsVersioan || FForms[Index]) return;
  const TTabForm& Def = FTabForms[Index];
  if (!Def.Create) return; // the tab's form is not part of this program yet
  QWidget* Form = Def.Create(FSheets[Index]);
  // Recorded before the first call, so that an error there does not lead to a second form on the
  // next visit.
  FForms[Index] = Form;
  FSheets[Index]->layout()->addWidget(Form);
  Form->show();
  if (Def.FirstCall) Def.FirstCall(Form);
}

void TMainFM::showEvent(QShowEvent* Event) {
  // The saved size and position are applied on the first showing only; later ones keep what the
  // user has set.
  if (!FShownOnce) {
    FShownOnce = true;
    stMain.Restore();
  }
  QWidget::showEvent(Event);
  // Coming from the version tab, this already triggers TabShown through currentChanged. The direct
  // call below covers a layout tab that was in front, and does nothing once the form exists.
  pcMain->setCurrentIndex(tsLayout);
  Guard([&] { TabShown(tsLayout); });
}

void TMainFM::closeEvent(QCloseEvent* Event) {
  stMain.Save();
  QWidget::closeEvent(Event);
}

void TMainFM::CheckProgramVersion() {
  // An error ends the check at its step; the program goes on without it.
  Guard([&] {
    const TInstallSettings Settings =
        TKovraModule::Instance() ? TKovraModule::Instance()->Settings() : TInstallSettings();
    OpenWithParams(taVersionMax);
    // An empty result gives an empty version, which is passed on to StartUpdate and to the query
    // for the notes.
    const QString MaxVersion =
        taVersionMax->IsEmpty() ? QString() : taVersionMax->FieldByName("MaxVersion")->AsString();
    taVersionMax->Close();

    const TUpdateStart Update = StartUpdate(*taVersionMax->Connection(), Settings, MaxVersion,
                                            GetFileVersionKey(QStringLiteral("*")), StartProgram);
    if (!Update.Refused.isEmpty()) ShowError(Update.Refused);
    // The quit is only queued, so the rest of the check still runs; FUpdating keeps ReportStarted
    // from reporting a program that is about to be replaced.
    if (Update.Started) {
      FUpdating = true;
      RequestQuit();
    }

    // The notes are asked for by the highest version in the database, not by the version now
    // running.
    OpenWithParams(taVersionChange, {QVariant(MaxVersion)});

    // The uninstall entry is rewritten when it is missing or names another version, as on the
    // first start after an update; otherwise it is left as it is.
    const QVariant Registered = GetUninstallValue(1);
    if (!Registered.isValid() || Registered.toString() != GetFileVersionText(false))
      RegisterUninstallInfo();
  });
}
