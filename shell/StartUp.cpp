/*
 * Turns the command line and the settings file into start options, then builds the program around
 * the message loop. ParseStartOptions fills the options that RunVantorix later hands to the main
 * data module. RegisterTabForms gives the window recipes rather than forms: each one is kept until
 * its tab is first shown, and its refresh and table list serve later changes by other users. The
 * order in RunVantorix matters, because the window's constructor uses the default connection that
 * the data module sets, and showing the window builds the first form.
 */
#include "StartUp.h"

#include "KovraDialog.h"
#include "KovraLog.h"
#include "Register.h"
#include "TabNavigator.h"
#include "dmChainData.h"
#include "dmKovraData.h"
#include "dmLookUpData.h"
#include "fmChangeList.h"
#include "fmDocumentList.h"
#include "fmJournal.h"
#include "fmLayout.h"
#include "fmMain.h"
#include "fmModelList.h"
#include "fmNetComputer.h"
#include "fmNetUser.h"
#include "fmSearch.h"
#include "fmSplash.h"
#include "fmSummary.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <cstdio>

// The settings file is read first, then the command line is laid over it, and the result is
// completed last. ExitCode is written only when the answer is false: 0 after help, 2 for bad input
// or settings. After a false answer Options may be partly filled and should not be used.
bool ParseStartOptions(const QStringList& Arguments, TStartOptions& Options, int& ExitCode) {
  QCommandLineParser Parser;
  Parser.setApplicationDescription(QStringLiteral("Vantorix — учёт вычислительной техники."));
  // Help is an ordinary option here because Parser.parse() neither prints nor exits; the code
  // below answers it, so the caller keeps control of how the program ends.
  const QCommandLineOption Help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Показать эту справку."));
  const QCommandLineOption Settings(
      QStringLiteral("settings"),
      QStringLiteral("Файл настроек установки (по умолчанию Vantorix.ini рядом с программой)."),
      QStringLiteral("file"));
  const QCommandLineOption Engine(
      QStringLiteral("engine"),
      QStringLiteral("Сервер базы данных: sqlite (встроенная база) или postgres."),
      QStringLiteral("engine"));
  const QCommandLineOption Source(
      QStringLiteral("data-source"),
      QStringLiteral("Файл базы SQLite или сервер PostgreSQL (host или host:port)."),
      QStringLiteral("source"));
  const QCommandLineOption Demo(QStringLiteral("demo"),
                                QStringLiteral("Заполнить пустую базу демонстрационными данными."));
  // The updater tells the program it starts which version it put in place.
  QCommandLineOption UpdatedTo(QStringLiteral("updated-to"),
                               QStringLiteral("Версия, которую поставила программа обновления."),
                               QStringLiteral("version"));
  // Hidden means left out of the help text; the option is still parsed like the others.
  UpdatedTo.setFlags(QCommandLineOption::HiddenFromHelp);
  Parser.addOptions({Help, Settings, Engine, Source, Demo, UpdatedTo});
  if (!Parser.parse(Arguments)) {
    std::fprintf(stderr, "%s\n", Parser.errorText().toUtf8().constData());
    ExitCode = 2;
    return false;
  }
  if (Parser.isSet(Help)) {
    std::fprintf(stdout, "%s", Parser.helpText().toUtf8().constData());
    ExitCode = 0;
    return false;
  }
  Options.Settings = TInstallSettings::Load(
      Parser.isSet(Settings) ? Parser.value(Settings) : TInstallSettings::DefaultFileName(),
      Parser.isSet(Settings));
  // Nothing is opened, let alone created, on settings the program cannot read.
  if (!Options.Settings.Error.isEmpty()) {
    std::fprintf(stderr, "%s\n", Options.Settings.Error.toUtf8().constData());
    ExitCode = 2;
    return false;
  }
  // ParseEngine writes straight into the settings, and is reached only when the option was given;
  // otherwise the engine from the settings file stays.
  if (Parser.isSet(Engine) &&
      !TBackEnd::ParseEngine(Parser.value(Engine), Options.Settings.Engine)) {
    std::fprintf(stderr, "Неизвестный сервер базы данных «%s»: укажите sqlite или postgres.\n",
                 Parser.value(Engine).toUtf8().constData());
    ExitCode = 2;
    return false;
  }
  // An option given with a blank value counts as given: it empties the source from the file before
  // the settings are completed.
  if (Parser.isSet(Source)) Options.Settings.DataSource = Parser.value(Source).trimmed();
  // An empty answer means success. The check comes after both overrides so that it judges the
  // final pair of engine and source, not the one in the file.
  if (const QString Why = CompleteRegisterSettings(Options.Settings); !Why.isEmpty()) {
    std::fprintf(stderr, "%s Или укажите --data-source.\n", Why.toUtf8().constData());
    ExitCode = 2;
    return false;
  }
  Options.FillDemo = Parser.isSet(Demo);
  // Without the option the parser returns an empty string, so UpdatedTo is empty on an ordinary
  // start.
  Options.Settings.UpdatedTo = Parser.value(UpdatedTo).trimmed();
  return true;
}

// Each entry holds, in order, how to create the form, an optional call right after creation, the
// refresh, and the tables it shows. An empty second part means construction is enough; an empty
// table list means a change in any table concerns the tab. The static_casts hold because the
// window passes an entry's functions the form that the same entry created, so keep the types in
// one entry alike.
void RegisterTabForms(TMainFM& Main) {
  // What each tab reads anew after another user's change, and the tables it shows.
  const QStringList Places{QStringLiteral("Department"), QStringLiteral("Workplace"),
                           QStringLiteral("DeviceUnit")};
  const QStringList Catalogue{QStringLiteral("Model"), QStringLiteral("Kind"),
                              QStringLiteral("Client"), QStringLiteral("Trademark")};
  Main.SetTabForm(TMainFM::tsLayout, {[](QWidget* Parent) { return new TLayoutMainFM(Parent); },
                                      {},
                                      [](QWidget* Form) {
                                        auto* F = static_cast<TLayoutMainFM*>(Form);
                                        F->RefreshTree();
                                        F->ReopenSet();
                                      }});
  // First showing and refresh make the same call, with -1 in the places where the navigator passes
  // a document's ID and position.
  Main.SetTabForm(TMainFM::tsDocument,
                  {[](QWidget* Parent) { return new TDocumentListFM(Parent); },
                   [](QWidget* Form) { static_cast<TDocumentListFM*>(Form)->RefreshDoc(-1, -1); },
                   [](QWidget* Form) { static_cast<TDocumentListFM*>(Form)->RefreshDoc(-1, -1); },
                   {QStringLiteral("Document"), QStringLiteral("DocKind"), QStringLiteral("Client"),
                    QStringLiteral("CompleteSet")}});
  // The list comes to Model, Kind, Client, Trademark and CompleteSet, so a change in Kind raises
  // this tab's bar and a change in Document does not.
  Main.SetTabForm(TMainFM::tsModel,
                  {[](QWidget* Parent) { return new TModelListFM(Parent); },
                   {},
                   [](QWidget* Form) { static_cast<TModelListFM*>(Form)->RefreshModel(-1); },
                   Catalogue + QStringList{QStringLiteral("CompleteSet")}});
  Main.SetTabForm(TMainFM::tsChage,
                  {[](QWidget* Parent) { return new TChangeListFM(Parent); },
                   {},
                   [](QWidget* Form) { static_cast<TChangeListFM*>(Form)->Refresh(); },
                   Places + QStringList{QStringLiteral("CompleteSet"), QStringLiteral("Model")}});
  Main.SetTabForm(TMainFM::tsNet,
                  {[](QWidget* Parent) { return new TNetComputerFM(Parent); },
                   [](QWidget* Form) { static_cast<TNetComputerFM*>(Form)->RefreshNet(-1); },
                   [](QWidget* Form) { static_cast<TNetComputerFM*>(Form)->RefreshNet(-1); },
                   Places});
  Main.SetTabForm(TMainFM::tsUser,
                  {[](QWidget* Parent) { return new TNetUserFM(Parent); },
                   [](QWidget* Form) { static_cast<TNetUserFM*>(Form)->RefreshDCUser(-1); },
                   [](QWidget* Form) { static_cast<TNetUserFM*>(Form)->RefreshDCUser(-1); },
                   {QStringLiteral("User"), QStringLiteral("Workplace")}});
  // A refresh repeats the search only when there is text to find; with a blank box it leaves the
  // form alone.
  Main.SetTabForm(TMainFM::tsSearch, {[](QWidget* Parent) { return new TSearchFM(Parent); },
                                      {},
                                      [](QWidget* Form) {
                                        auto* F = static_cast<TSearchFM*>(Form);
                                        if (!F->cbFind->currentText().trimmed().isEmpty())
                                          F->Find();
                                      }});
  Main.SetTabForm(TMainFM::tsJournal,
                  {[](QWidget* Parent) { return new TJournalFM(Parent); },
                   {},
                   [](QWidget* Form) { static_cast<TJournalFM*>(Form)->Refresh(); }});
  const auto SummaryRefresh = [](QWidget* Form) { static_cast<TSummaryFM*>(Form)->Refresh(); };
  Main.SetTabForm(TMainFM::tsSummary,
                  {[](QWidget* Parent) { return new TSummaryFM(Parent); }, SummaryRefresh,
                   SummaryRefresh,
                   Places + QStringList{QStringLiteral("CompleteSet"), QStringLiteral("Kind"),
                                        QStringLiteral("Document")}});
  // The navigator keeps a reference to the window and the window owns the navigator, so the two
  // end together.
  Main.SetNavigator(std::make_unique<TTabNavigator>(Main));
}

int RunVantorix(QApplication& App, const TStartOptions& Options) {
  FixLogFileName();
  InstallQtTranslations();
  auto* Splash = new TSplashFM;
  Splash->show();
  // The message loop is not running yet, so the splash is painted by hand before the slow work of
  // opening the database.
  Splash->repaint();
  App.processEvents();
  QApplication::setApplicationName(QStringLiteral("Vantorix"));

  // The data modules are children of the application object, which deletes them; that is why no
  // pointer is kept.
  new TdmKovra(Options.Settings, Options.FillDemo, &App);
  new TdmChain(&App);
  // The window has no parent, so WA_DeleteOnClose is what frees it.
  auto* Main = new TMainFM;
  Main->setAttribute(Qt::WA_DeleteOnClose);
  // Must come before show(), which opens the layout tab at once; a tab without a registered form
  // stays empty.
  RegisterTabForms(*Main);
  new TdmLookUp(&App);
  Splash->ExFree();
  Main->show();
  return App.exec();
}
