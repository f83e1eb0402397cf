#pragma once

#include "PropStorage.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class TChangedBar;
class QTabWidget;
class QMenuBar;
class QAction;
class TDataSet;
class TDataSource;
class TDBMemo;
class TNavigator;

/// A tab of the main window: how its form is made the first time the tab is
/// shown, and the call that follows its creation.
struct TTabForm {
  std::function<QWidget*(QWidget* Parent)> Create;
  std::function<void(QWidget* Form)> FirstCall;
  /// Reads the form's data anew, when the user asks after another user's change.
  std::function<void(QWidget* Form)> Refresh = nullptr;
  /// The tables whose changes by others the form shows; empty: any.
  QStringList Tables = {};
};

/// The main window: a page control whose tabs hold the program's forms,
/// each made the first time its tab is shown, and the "Версия" tab with the
/// change notes of the newest stored version.
class TMainFM : public QWidget {
  Q_OBJECT
public:
  enum TTab {
    tsLayout,
    tsModel,
    tsDocument,
    tsChage,
    tsNet,
    tsUser,
    tsSearch,
    tsJournal,
    tsSummary,
    tsVersioan,
    TabCount
  };

  /// Builds the window; the version label is set and the version check runs.
  explicit TMainFM(QWidget* Parent = nullptr);
  ~TMainFM() override;

  /// Gives a tab its form (before the tab is first shown).
  void SetTabForm(TTab Tab, const TTabForm& Form);
  /// The tab's form, nullptr until its tab was shown.
  QWidget* TabForm(TTab Tab) const { return FForms[Tab]; }
  /// Makes a tab the active page, which creates its form the first time.
  void ShowTab(TTab Tab);
  /// Gives the window the answer to the tabs' jumps, asked while it lives.
  void SetNavigator(std::unique_ptr<TNavigator> Value);
  QTabWidget* PageControl() const { return pcMain; }

  /// The window's menu: "Данные" › "Импорт из таблицы…", "Выгрузить реестр…".
  QMenuBar* mmMain;
  QAction *acImport, *acExport;

  /// Compares the running program with the newest stored version: fetches
  /// and starts the updater when they differ, shows the change notes and
  /// keeps the installed-programs entry.
  void ReportStarted();
  void CheckProgramVersion();

  // Seams for the tests: how the updater is started and how the program is
  // asked to end (both real by default).
  std::function<bool(const QString& Program)> StartProgram;
  std::function<void()> RequestQuit;

  /// Opens a report of the report server in the default browser.
  void ViewReport(const QString& Report);

  QString VersionLabel() const;
  QString ChangeNotes() const;

protected:
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void TabShown(int Index);
  /// Another user committed a change of the table ("" when the engine
  /// cannot tell which): the bar of every made tab that shows it.
  void OthersChanged(const QString& Table);
  /// "Импорт из таблицы…"; the made tabs read what it added.
  void ImportTable();

  QTabWidget* pcMain;
  QLabel* laFile;
  QLabel* laVersion;
  TDBMemo* mmChange;
  TDataSet* taVersionMax;
  TDataSet* taVersionChange;
  TDataSource* dsVersionChange;
  TPropStorage stMain{QStringLiteral("Main.Form")};
  TTabForm FTabForms[TabCount];
  QWidget* FForms[TabCount] = {};
  QWidget* FSheets[TabCount] = {};
  TChangedBar* FChanged[TabCount] = {};
  std::unique_ptr<QObject> FWatch;
  std::unique_ptr<TNavigator> FNavigator;
  bool FShownOnce = false;
  bool FUpdating = false; // the updater was started: the program is ending
};
