// The main window: tab forms made once, and the version check at start.
#include "ChangedBar.h"
#include "Connection.h"
#include "DataSet.h"
#include "DemoData.h"
#include "KovraDialog.h"
#include "KovraLog.h"
#include "KovraRegistry.h"
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"
#include "NextModal.h"
#include "RegisterTest.h"
#include "Schema.h"
#include "ServerProcs.h"
#include "StartUp.h"
#include "TestDatabase.h"
#include "TestModule.h"
#include "TestProgram.h"
#include "WindowFixture.h"
#include "dmChainData.h"
#include "dmLookUpData.h"
#include "fmDocumentList.h"
#include "fmLayout.h"
#include "fmMain.h"
#include "fmModelList.h"
#include "fmNetComputer.h"
#include "fmNetUser.h"
#include "frComponentList.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTreeView>
#include <tuple>

namespace {

// Runs the main window against an SQLite database built from a template, with every shown message
// caught in a list instead of being presented. A test stores program rows first, then calls Make,
// because the window's constructor already performs the version check; calling CheckProgramVersion
// afterwards repeats it with the test's own StartProgram and RequestQuit in place. The later tests
// fill demo data, register the real tab forms and follow the jumps between them. Settings and
// stored rows therefore have to be complete before the window is made.
class MainWindow : public ::testing::Test {
protected:
  void SetUp() override {
    QCoreApplication::setApplicationName(QStringLiteral("Vantorix"));
    Database = std::make_unique<TTestDatabase>(engSQLite, &RegisterTemplate());
    RegisterServerProcedures();
    PrivateKey = GeneratePrivateKey();
    Settings.UpdatePublicKey = PublicKeyOf(PrivateKey);
    // The handler captures this fixture, so it must not outlive it; the previous handler is kept
    // for TearDown to put back. Returning true is the answer given to the program for each
    // message, and a test judges the text afterwards from Messages.
    OldHandler = SetMessageHandler([this](const TMessage& M) {
      Messages.append(M);
      return true;
    });
    Settings.ProgramFolder = Folder.path();
  }
  void TearDown() override { SetMessageHandler(OldHandler); }
  // The path the version check writes the fetched updater to. Since it lies in the temporary
  // folder that SetUp makes the program folder, the file's presence alone tells whether an updater
  // was fetched, even by the check inside the constructor.
  QString Updater() const { return Folder.filePath(QStringLiteral("update")); }
  void Store(const QString& Version, const QByteArray& Program, const QVariant& Change,
             const QByteArray& Signature = QByteArray()) {
    // An empty signature is stored as NULL rather than as an empty value, so leaving out the last
    // argument makes an unsigned row.
    Database->Connection()->Execute(
        QStringLiteral(R"(INSERT INTO "VXProgramm" ("Version", "Programm", "Change",
            "Signature") VALUES (?, ?, ?, ?))"),
        {Version, Program, Change, Signature.isEmpty() ? QVariant() : QVariant(Signature)});
  }
  /// A program of its version note's key, signed for it, with its notes.
  void StoreSigned(const QString& VersionText, const QString& Change) {
    const QByteArray Program = TestProgram(VersionText);
    const QString Version = FormatVersionKey(VersionText);
    // The signature covers a stamp of the key and the bytes together, so the same Version and
    // Program must go into both the stamp and the row. Signing with the fixture's private key
    // matches the public key in Settings.
    Store(Version, Program, Change, SignProgram(TProgramStamp::Of(Version, Program), PrivateKey));
  }
  std::unique_ptr<TMainFM> Make() {
    // The module is made from the current Settings before the window, whose constructor already
    // checks the version. Changing Settings after this call is too late for that first check. A
    // second call replaces the module, so the earlier window should be gone by then.
    Module = std::make_unique<TTestModule>(Database->Connection(), Settings);
    return std::make_unique<TMainFM>();
  }

  QTemporaryDir Folder; // the program's folder, the test's own
  std::unique_ptr<TTestDatabase> Database;
  // Declared after Database and so destroyed before it: the module is built on that database's
  // connection.
  std::unique_ptr<TTestModule> Module;
  TInstallSettings Settings;
  QByteArray PrivateKey;
  QList<TMessage> Messages;
  TMessageHandler OldHandler;
};

} // namespace

TEST_F(MainWindow, TabFormsAreMadeOnceWithTheirFirstCall) {
  auto Main = Make();
  QMap<int, int> Made, Called;
  for (TMainFM::TTab T : {TMainFM::tsLayout, TMainFM::tsDocument, TMainFM::tsNet}) {
    // Each tab gets two functions: one that makes the form under the given parent and one that is
    // called with the finished form. The counters are per tab, so a second making or a second call
    // shows up as 2.
    Main->SetTabForm(T, {[&Made, T](QWidget* Parent) {
                           ++Made[T];
                           return new QWidget(Parent);
                         },
                         [&Called, T](QWidget*) { ++Called[T]; }});
  }
  EXPECT_EQ(Main->PageControl()->currentIndex(), int(TMainFM::tsVersioan))
      << "the version tab while being made";
  // Showing the window is what moves it from the version tab to the placement tab, and that move
  // makes the first form. Before this line no count has been raised by the test's own steps.
  Main->show();
  EXPECT_EQ(Main->PageControl()->currentIndex(), int(TMainFM::tsLayout));
  EXPECT_EQ(Made.value(TMainFM::tsLayout), 1);
  EXPECT_EQ(Main->PageControl()->count(), 10);
  EXPECT_EQ(Main->PageControl()->tabText(TMainFM::tsSummary), QStringLiteral("Сводка"));
  EXPECT_EQ(Main->PageControl()->tabText(3), QStringLiteral("Расходные материалы"));
  EXPECT_EQ(Main->PageControl()->tabText(TMainFM::tsJournal), QStringLiteral("Журнал изменений"));
  // Two rounds bring every listed tab to the front twice, the placement tab after its showing at
  // the start as well. The counts below must still be 1, which proves that a form is kept and not
  // rebuilt. The search tab takes part without a registered form.
  for (int Round = 0; Round < 2; ++Round)
    for (TMainFM::TTab T :
         {TMainFM::tsDocument, TMainFM::tsNet, TMainFM::tsSearch, TMainFM::tsLayout})
      Main->ShowTab(T);
  EXPECT_EQ(Made.value(TMainFM::tsDocument), 1);
  EXPECT_EQ(Called.value(TMainFM::tsDocument), 1);
  EXPECT_EQ(Made.value(TMainFM::tsNet), 1);
  EXPECT_EQ(Called.value(TMainFM::tsNet), 1);
  EXPECT_EQ(Made.value(TMainFM::tsLayout), 1);
  EXPECT_NE(Main->TabForm(TMainFM::tsDocument), nullptr);
  EXPECT_EQ(Main->TabForm(TMainFM::tsModel), nullptr) << "a tab without a form stays empty";
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(MainWindow, TheSameVersionFetchesNothing) {
  // An empty file at the updater's path stands for one left by an earlier update. It has to exist
  // before the window is made, because the constructor's check is what removes it.
  QFile Leftover(Updater());
  ASSERT_TRUE(Leftover.open(QIODevice::WriteOnly));
  Leftover.close();
  const QString Own = GetFileVersionKey(QStringLiteral("*"));
  // Neither row is signed. With the stored key equal to the running program's own, the check has
  // no reason to fetch a program, so the missing signatures raise no message.
  Store(Own, "program", QStringLiteral("Что нового в этой версии"));
  Store(QStringLiteral("update"), "updater", QVariant());
  int Started = 0, Quits = 0;
  Module = std::make_unique<TTestModule>(Database->Connection(), Settings);
  // The seams are set after construction, so count through the file system as well.
  auto Main = std::make_unique<TMainFM>();
  Main->StartProgram = [&](const QString&) { return ++Started > 0; };
  Main->RequestQuit = [&] { ++Quits; };
  // Tested before the explicit check below, so this is the work of the constructor alone, where
  // the counters were not yet connected.
  EXPECT_FALSE(QFile::exists(Updater())) << "a leftover updater is removed and none written";
  EXPECT_EQ(Main->ChangeNotes(), QStringLiteral("Что нового в этой версии"));
  EXPECT_EQ(Main->VersionLabel(), VersionWithDate(QStringLiteral("Версия "), true));
  EXPECT_TRUE(Main->VersionLabel().startsWith(QStringLiteral("Версия 1.")));
  EXPECT_EQ(GetUninstallValue(1).toString(), Own) << "the installed-programs entry is kept";
  Main->CheckProgramVersion();
  EXPECT_EQ(Started, 0);
  EXPECT_EQ(Quits, 0);
  EXPECT_TRUE(Messages.isEmpty());
}

TEST_F(MainWindow, ANewerVersionStartsTheSignedUpdaterAndAsksToEnd) {
  // A folder apart from the program folder, so the marker written by the script cannot be confused
  // with anything the update itself puts there.
  QTemporaryDir Dir;
  const QString Marker = Dir.filePath(QStringLiteral("started"));
  const QByteArray Script = "#!/bin/sh\necho started > '" + Marker.toUtf8() + "'\n";
  StoreSigned(QStringLiteral("99.0.0.1"), QStringLiteral("Новая версия"));
  Store(QStringLiteral("update"), Script, QVariant(),
        SignProgram(TProgramStamp::Of(QStringLiteral("update"), Script), PrivateKey));
  // StartProgram is left as it is here, so the stored script really runs as a process. The
  // constructor's check also passes through this path, but with the window's own RequestQuit; the
  // explicit check below is the one that Quits counts, hence exactly 1.
  auto Main = Make();
  int Quits = 0;
  Main->RequestQuit = [&] { ++Quits; };
  Main->CheckProgramVersion();
  EXPECT_TRUE(Messages.isEmpty()) << Messages.value(0).Text.toStdString();
  ASSERT_TRUE(QFile::exists(Updater()));
  EXPECT_TRUE(QFile::permissions(Updater()) & QFile::ExeOwner);
  EXPECT_EQ(Quits, 1);
  EXPECT_EQ(Main->ChangeNotes(), QStringLiteral("Новая версия"));
  // The script runs as a separate process and may finish long after the check has returned. The
  // wait ends as soon as the marker exists and gives up after 60 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(Marker); }, 60000))
      << "the updater was started";
}

TEST_F(MainWindow, AnUpdaterWithoutTheRightSignatureIsNotRun) {
  const QByteArray Script = "#!/bin/sh\nexit 0\n";
  StoreSigned(QStringLiteral("99.0.0.1"), QStringLiteral("Новая версия"));
  Store(QStringLiteral("update"), Script, QVariant(),
        SignProgram(TProgramStamp::Of(QStringLiteral("update"), Script), GeneratePrivateKey()));
  auto Main = Make();
  // The single message comes from the constructor, as no check has been called by hand yet. It is
  // asserted, not merely expected, because the next line reads the first element.
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral("подпись")))
      << Messages[0].Text.toStdString();
  EXPECT_FALSE(QFile::exists(Updater()));
  EXPECT_TRUE(Main->ChangeNotes().isEmpty()) << "the check ends at the failing step";

  // Clearing the list separates the two failures: a missing updater must give its own message,
  // again exactly one, and not the one about the signature.
  Messages.clear();
  Database->Connection()->Execute(
      QStringLiteral(R"(DELETE FROM "VXProgramm" WHERE "Version" = 'update')"));
  Main->CheckProgramVersion();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].Text.contains(QStringLiteral("нет программы обновления")));
}

// Stored versions that must start no updater: older ones, our own build
// stored under a higher key (it would replace the program at every start),
// and any after an update that put another version in place than meant.
TEST_F(MainWindow, NoUpdateBackwardsNorInALoop) {
  const QString OwnText = GetFileVersionText(false);
  const QString Own = GetFileVersionKey(QStringLiteral("*"));
  // The log is kept in the temporary folder so that the refusals can be read back from it. The
  // name belongs to the whole process and not to the fixture, so it is reset at the end of the
  // test.
  SetLogFileName(Folder.filePath(QStringLiteral("Vantorix.log")));
  const QByteArray Script = "#!/bin/sh\nexit 0\n";
  // A correctly signed updater stays in the table for all the cases. Without it, an update could
  // fail for lack of an updater and the cases would pass for the wrong reason.
  Store(QStringLiteral("update"), Script, QVariant(),
        SignProgram(TProgramStamp::Of(QStringLiteral("update"), Script), PrivateKey));
  const QString Higher = QStringLiteral("99.0.00000001");
  // For each case, Stored writes the program row, UpdatedTo goes into Settings before the window
  // is made, and Says is a part of the message that has to appear both on screen and in the log.
  const struct {
    const char* Case;
    std::function<void()> Stored;
    QString UpdatedTo;
    const char* Says; // nullptr: silence
  } Cases[] = {
      {"an older version", [&] { StoreSigned(QStringLiteral("0.1.0.1"), QStringLiteral("Старая")); },
       QString(), nullptr},
      {"our own build under a higher key",
       [&] {
         // The program carries the running version's text, while its row and its signature use the
         // higher key. The signature thus fits the row, and only the version inside the program
         // gives the mismatch away.
         const QByteArray Program = TestProgram(OwnText);
         Store(Higher, Program, QStringLiteral("Та же"),
               SignProgram(TProgramStamp::Of(Higher, Program), PrivateKey));
       },
       QString(), "отвергнута"},
      {"updated to another version than the one running",
       [&] { StoreSigned(QStringLiteral("99.0.0.1"), QStringLiteral("Новая")); }, Higher,
       "обновлена до версии 99.0.00000001"},
  };
  for (const auto& C : Cases) {
    // Removes the previous case's program row but spares the updater, which is stored once before
    // the loop.
    Database->Connection()->Execute(
        QStringLiteral(R"(DELETE FROM "VXProgramm" WHERE "Version" <> 'update')"));
    C.Stored();
    Settings.UpdatedTo = C.UpdatedTo;
    Messages.clear();
    int Started = 0, Quits = 0;
    // The window of one round is destroyed at the end of that round, before the next Make replaces
    // the module. Its constructor runs a first check that the counters below do not see; the test
    // for the updater's file covers both checks.
    auto Main = Make();
    Main->StartProgram = [&](const QString&) { return ++Started > 0; };
    Main->RequestQuit = [&] { ++Quits; };
    Main->CheckProgramVersion();
    EXPECT_FALSE(QFile::exists(Updater())) << C.Case;
    EXPECT_EQ(Started + Quits, 0) << C.Case;
    if (!C.Says) {
      EXPECT_TRUE(Messages.isEmpty()) << C.Case;
      continue;
    }
    ASSERT_FALSE(Messages.isEmpty()) << C.Case;
    // Only the first message is examined and no exact number is demanded, since the check runs
    // twice in each round: in the constructor and by hand.
    EXPECT_TRUE(Messages[0].Text.contains(QString::fromUtf8(C.Says)))
        << C.Case << ": " << Messages[0].Text.toStdString();
    QFile Log(LogFileName());
    ASSERT_TRUE(Log.open(QIODevice::ReadOnly)) << C.Case;
    EXPECT_TRUE(QString::fromUtf8(Log.readAll()).contains(QString::fromUtf8(C.Says))) << C.Case;
  }
  // The second case means something only if the key it stores differs from the running program's
  // own.
  EXPECT_NE(Own, Higher);
  SetLogFileName(QString());
}

// With an empty table the check ends silently before it looks for an updater. Contrast the case of
// a newer version without an updater row, where the user is told.
TEST_F(MainWindow, NoStoredVersionMeansNothingToUpdate) {
  auto Main = Make();
  int Quits = 0;
  Main->RequestQuit = [&] { ++Quits; };
  Main->CheckProgramVersion();
  EXPECT_EQ(Quits, 0);
  EXPECT_TRUE(Messages.isEmpty());
  EXPECT_FALSE(QFile::exists(Updater()));
}

// The program's own tabs: each shown once has its form, of its own class.
TEST_F(MainWindow, EveryTabHasItsForm) {
  DemoData::Fill(*Database->Connection());
  auto Main = Make();
  // The program's data modules, as its start makes them.
  TdmChain Chain;
  TdmLookUp LookUp;
  RegisterTabForms(*Main);
  // The data modules and the registration come before this line, because showing the window
  // already makes the first tab's form.
  Main->show();
  const struct {
    TMainFM::TTab Tab;
    const char* Form;
  } Tabs[] = {{TMainFM::tsLayout, "TLayoutMainFM"},     {TMainFM::tsModel, "TModelListFM"},
              {TMainFM::tsDocument, "TDocumentListFM"}, {TMainFM::tsChage, "TChangeListFM"},
              {TMainFM::tsSearch, "TSearchFM"},         {TMainFM::tsNet, "TNetComputerFM"},
              {TMainFM::tsUser, "TNetUserFM"}};
  for (const auto& T : Tabs) {
    Main->ShowTab(T.Tab);
    ASSERT_NE(Main->TabForm(T.Tab), nullptr) << T.Form;
    // Comparing the class name demands exactly this class, whereas a qobject_cast would also
    // accept one derived from it.
    EXPECT_STREQ(Main->TabForm(T.Tab)->metaObject()->className(), T.Form);
  }
  Main->ShowTab(TMainFM::tsLayout);
  EXPECT_TRUE(Messages.isEmpty()) << Messages.value(0).Text.toStdString();
}

namespace {

// The form of a tab of the window, once the tab was shown.
template <class TForm> TForm* FormOf(TMainFM& Main, TMainFM::TTab Tab) {
  // Null both when the tab has no form yet and when its form is of another class, so the tab has
  // to be shown or jumped to first.
  return qobject_cast<TForm*>(Main.TabForm(Tab));
}

} // namespace

// The placement tab's jumps reach the other tabs' forms, made on the way,
// and the other tabs' jumps come back to the placement tab.
TEST_F(MainWindow, ThePlacementTabsJumpsReachTheirTabs) {
  TConnection& Db = *Database->Connection();
  DemoData::Fill(Db);
  // Gives the first column of the first row, or -1 when there is no row. MIN over no rows still
  // yields one row holding NULL, which becomes 0, so the checks for values above 0 catch both
  // outcomes.
  auto Value = [&](const QString& Sql) {
    QSqlQuery Q = Db.Execute(Sql);
    return Q.next() ? Q.value(0).toInt() : -1;
  };
  // Takes the lowest device that has a domain and whose workplace has a user, so that the jumps to
  // the network tab and to the user tab both have somewhere to land.
  const int Computer = Value(QStringLiteral(
      R"(SELECT v."IdDevice" FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
         WHERE v."Domain" IS NOT NULL AND w."User" IS NOT NULL ORDER BY v."IdDevice" LIMIT 1)"));
  const int Place = Value(QStringLiteral(R"(SELECT "DevcIdWorkplace" FROM "DeviceUnit"
                                            WHERE "IdDevice" = %1)")
                              .arg(Computer));
  const int Department = Value(QStringLiteral(R"(SELECT MIN("IdDepartment") FROM "Department")"));
  const int Entry = Value(QStringLiteral(R"(SELECT MIN("IdComponent") FROM "CompleteSet"
                                            WHERE "DocumentId" IS NOT NULL)"));
  ASSERT_GT(Computer, 0);
  ASSERT_GT(Entry, 0);
  auto Main = Make();
  TdmChain Chain;
  TdmLookUp LookUp;
  RegisterTabForms(*Main);
  Main->show();
  auto* L = FormOf<TLayoutMainFM>(*Main, TMainFM::tsLayout);
  ASSERT_NE(L, nullptr);

  // The jumps are enabled according to the kind of node: a department allows neither, a device
  // allows the network tab but not the users, and a workplace is used below for both.
  L->FindNode(QStringLiteral("D"), Department);
  QCoreApplication::processEvents(); // the rules follow when the program is idle
  EXPECT_FALSE(L->acGoNet->isEnabled());
  EXPECT_FALSE(L->acGoUser->isEnabled());
  L->FindNode(QStringLiteral("V"), Computer);
  QCoreApplication::processEvents(); // the rules follow when the program is idle
  EXPECT_FALSE(L->acGoUser->isEnabled());
  L->acGoNet->trigger();
  EXPECT_EQ(Main->PageControl()->currentIndex(), int(TMainFM::tsNet));
  // Fetched only after the jump, because the jump itself makes the form. The pointer stays good
  // for the later steps, as a tab keeps the form it once made.
  auto* Net = FormOf<TNetComputerFM>(*Main, TMainFM::tsNet);
  ASSERT_NE(Net, nullptr);
  EXPECT_EQ(Net->taNode->FieldByName(QStringLiteral("ID"))->AsInteger(), Computer);

  Main->ShowTab(TMainFM::tsLayout);
  L->FindNode(QStringLiteral("W"), Place);
  QCoreApplication::processEvents(); // the rules follow when the program is idle
  L->acGoUser->trigger();
  EXPECT_EQ(Main->PageControl()->currentIndex(), int(TMainFM::tsUser));
  auto* Users = FormOf<TNetUserFM>(*Main, TMainFM::tsUser);
  ASSERT_NE(Users, nullptr);
  EXPECT_EQ(Users->taDCUser->FieldByName(QStringLiteral("WorkplaceID"))->AsInteger(), Place);
  Main->ShowTab(TMainFM::tsLayout);
  L->acGoNet->trigger();
  // From a workplace the jump promises only a record of that place, not a certain computer. That
  // is why the way back is tried after an explicit Locate on the computer.
  EXPECT_EQ(Net->taNode->FieldByName(QStringLiteral("IDWorkplaсe"))->AsInteger(), Place);
  // And back: the network tab's "Устройство" at the computer's node.
  Net->taNode->Locate(QStringLiteral("ID"), Computer);
  Net->acGoDevice->trigger();
  EXPECT_EQ(Main->PageControl()->currentIndex(), int(TMainFM::tsLayout));
  // The placement tab was last left at the workplace node, so finding the device selected here
  // shows that the jump back moved the tree as well as the tab.
  EXPECT_EQ(L->GetKind(), QStringLiteral("V"));
  EXPECT_EQ(L->GetID(), Computer);

  Main->ShowTab(TMainFM::tsLayout);
  L->FindAny(QStringLiteral("H"), Entry);
  QCoreApplication::processEvents(); // the rules follow when the program is idle
  // Never NULL at this point, since Entry was chosen among the entries that have a document.
  const int Document =
      Value(QStringLiteral(R"(SELECT "DocumentId" FROM "CompleteSet" WHERE "IdComponent" = %1)")
                .arg(Entry));
  ASSERT_TRUE(L->frSet->acGoDocument->isEnabled());
  L->frSet->acGoDocument->trigger();
  EXPECT_EQ(Main->PageControl()->currentIndex(), int(TMainFM::tsDocument));
  auto* Documents = FormOf<TDocumentListFM>(*Main, TMainFM::tsDocument);
  ASSERT_NE(Documents, nullptr);
  EXPECT_EQ(Documents->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger(), Document);
  Main->ShowTab(TMainFM::tsLayout);
  L->frSet->acGoModel->trigger();
  EXPECT_EQ(Main->PageControl()->currentIndex(), int(TMainFM::tsModel));
  auto* Models = FormOf<TModelListFM>(*Main, TMainFM::tsModel);
  ASSERT_NE(Models, nullptr);
  // The jump has to reach the very entry it started from, not just the model that the entry
  // belongs to.
  EXPECT_EQ(Models->taSet->FieldByName(QStringLiteral("IdComponent"))->AsInteger(), Entry);
  // And back: the models tab's "Документ" at the entry's document.
  Models->acGoDocunent->trigger();
  EXPECT_EQ(Main->PageControl()->currentIndex(), int(TMainFM::tsDocument));
  EXPECT_EQ(Documents->taDoc->FieldByName(QStringLiteral("ID"))->AsInteger(), Document);

  // An entry without a document: no jump to one, the model's stays.
  Main->ShowTab(TMainFM::tsLayout);
  Db.Execute(
      QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = NULL, "DocumentPosition" = NULL
                               WHERE "IdComponent" = ?)"),
      {Entry});
  // The entry is sought again after the update so that the actions are judged by the changed row;
  // they follow only once pending events have been handled.
  L->FindAny(QStringLiteral("H"), Entry);
  QCoreApplication::processEvents(); // the rules follow when the program is idle
  EXPECT_FALSE(L->frSet->acGoDocument->isEnabled());
  EXPECT_TRUE(L->frSet->acGoModel->isEnabled());
  EXPECT_TRUE(Messages.isEmpty()) << Messages.value(0).Text.toStdString();
}

namespace {

// Everything a user reads on a window that the program wrote itself: labels,
// buttons, actions with their tooltips, tab and column titles, placeholders
// and the window's title — not the data the lists show.
QStringList ChromeTexts(QWidget* Window) {
  QStringList R{Window->windowTitle()};
  // findChildren goes through all levels but leaves out the window itself, so it is put in front
  // to have its own actions read too.
  QList<QWidget*> Widgets = Window->findChildren<QWidget*>();
  Widgets.prepend(Window);
  for (QWidget* W : Widgets) {
    // Visibility is judged relative to the window, which drops the pages of tabs not in front. A
    // caller who wants all the tabs must therefore bring each to the front and collect again.
    if (!W->isVisibleTo(Window) && W != Window) continue;
    if (auto* L = qobject_cast<QLabel*>(W))
      // A label of links shows their words, not its markup.
      R << (L->textFormat() == Qt::RichText
                ? QTextDocumentFragment::fromHtml(L->text()).toPlainText()
                : L->text());
    if (auto* B = qobject_cast<QAbstractButton*>(W)) R << B->text() << B->toolTip();
    if (auto* E = qobject_cast<QLineEdit*>(W)) R << E->placeholderText();
    if (auto* G = qobject_cast<QGroupBox*>(W)) R << G->title();
    if (auto* T = qobject_cast<QTabWidget*>(W))
      for (int I = 0; I < T->count(); ++I)
        R << T->tabText(I);
    // Titles count only where the header is visible and the column is not hidden, so internal
    // field names in hidden columns raise no alarm.
    if (auto* V = qobject_cast<QTableView*>(W); V && V->model() && V->horizontalHeader()->isVisible())
      for (int C = 0; C < V->model()->columnCount(); ++C)
        if (!V->isColumnHidden(C)) R << V->model()->headerData(C, Qt::Horizontal).toString();
    for (QAction* A : W->actions())
      if (A->isVisible()) R << A->text() << A->toolTip();
  }
  return R;
}

// Latin words other than the proper names and abbreviations a Russian
// interface writes in Latin letters.
QStringList LatinWords(const QStringList& Texts) {
  // Two or more letters in a row make a word, so a single Latin letter passes. The whole run is
  // compared, with case: "Open PDF" reports "Open" and lets "PDF" through, while "PDFs" or "pdf"
  // would be reported.
  static const QRegularExpression Word(QStringLiteral("[A-Za-z]{2,}"));
  static const QStringList Allowed{QStringLiteral("Vantorix"), QStringLiteral("CSV"),
                                   QStringLiteral("Ping"),     QStringLiteral("IP"),
                                   QStringLiteral("Skype"),    QStringLiteral("PDF"),
                                   QStringLiteral("Tahoma")};
  QStringList Found;
  for (const QString& T : Texts)
    for (auto M = Word.globalMatch(T); M.hasNext();)
      if (const QString W = M.next().captured(); !Allowed.contains(W)) Found << W + " ← " + T;
  return Found;
}

} // namespace

// A user reads Russian everywhere the program speaks: every tab, and the
// editors and dialogs its toolbars open.
TEST_F(MainWindow, NoEnglishOrInternalTextWhereAUserLooks) {
  DemoData::Fill(*Database->Connection());
  auto Main = Make();
  TdmChain Chain;
  TdmLookUp LookUp;
  RegisterTabForms(*Main);
  Main->show();
  QStringList Found;
  // Goes by page number rather than by a list of tabs, so pages without a registered form are read
  // as well and a newly added page is covered without a change here.
  for (int Tab = 0; Tab < Main->PageControl()->count(); ++Tab) {
    Main->PageControl()->setCurrentIndex(Tab);
    QCoreApplication::processEvents();
    Found << LatinWords(ChromeTexts(Main.get()));
  }
  // The dialogs the toolbars open, each looked at and closed.
  auto* L = FormOf<TLayoutMainFM>(*Main, TMainFM::tsLayout);
  ASSERT_NE(L, nullptr);
  auto Look = [&](QAction* A) {
    // The helper has to be in place before the action is triggered, because a modal dialog holds
    // up trigger until it is closed. Rejecting it from within the helper is what lets the test go
    // on.
    TNextModal Helper([&](QWidget* W) {
      Found << LatinWords(ChromeTexts(W));
      static_cast<QDialog*>(W)->reject();
    });
    A->trigger();
  };
  auto Min = [&](const char* Key, const char* Table) {
    // Table and column names are put into the text because SQL placeholders can stand only for
    // values.
    QSqlQuery Q = Database->Connection()->Execute(
        QStringLiteral(R"(SELECT MIN("%1") FROM "%2")").arg(QLatin1String(Key), QLatin1String(Table)));
    return Q.next() ? Q.value(0).toInt() : -1;
  };
  Main->ShowTab(TMainFM::tsLayout);
  // The same edit action is tried on three kinds of node. The events are handled after each
  // FindNode so that the action has caught up with the new node before it is triggered.
  for (const auto& [Kind, Key, Table] :
       {std::tuple{"D", "IdDepartment", "Department"}, std::tuple{"W", "IdWorkplace", "Workplace"},
        std::tuple{"V", "IdDevice", "DeviceUnit"}}) {
    L->FindNode(QLatin1String(Kind), Min(Key, Table));
    QCoreApplication::processEvents();
    Look(L->acEdit);
  }

  Main->ShowTab(TMainFM::tsNet);
  Look(FormOf<TNetComputerFM>(*Main, TMainFM::tsNet)->acPing);
  Main->ShowTab(TMainFM::tsUser);
  QCoreApplication::processEvents();
  Look(FormOf<TNetUserFM>(*Main, TMainFM::tsUser)->acUserEdit);
  // A single check at the end lists every word found together with the text around it, so one run
  // shows all the places to correct.
  EXPECT_TRUE(Found.isEmpty()) << Found.join(QLatin1Char('\n')).toStdString();
}

namespace {

// Another user's commit, seen by the program's window on both engines.
class OthersChanges : public TWindowTest {};

} // namespace

// A parameterised suite runs only once it is instantiated; here GetParam tells the test which
// engine it is on.
VX_INSTANTIATE_ENGINES(OthersChanges);

TEST_P(OthersChanges, AColleaguesCommitRaisesTheBarWithinASecondAndRefreshShowsIt) {
  TRegisterBuilder(*Database->Connection()).Department(QStringLiteral("Свой отдел"));
  auto Main = std::make_unique<TMainFM>();
  RegisterTabForms(*Main);
  Main->show();
  // Both tabs are visited so that both forms exist before the other connection writes; the
  // placement tab comes last because its bar and tree are the ones watched.
  Main->ShowTab(TMainFM::tsDocument);
  Main->ShowTab(TMainFM::tsLayout);
  QWidget* Layout = Main->TabForm(TMainFM::tsLayout);
  ASSERT_TRUE(Layout);
  // The search starts at the tab's page, found by its object name, since each of the two pages has
  // a bar of its own.
  auto* Bar = Main->findChild<QWidget*>(QStringLiteral("tsLayout"))->findChild<TChangedBar*>();
  auto* DocumentBar =
      Main->findChild<QWidget*>(QStringLiteral("tsDocument"))->findChild<TChangedBar*>();
  ASSERT_TRUE(Bar && DocumentBar);
  // Waits until the department stored beforehand is in the tree. The first reading is then over,
  // and the bar still being hidden shows that it did not count as another's change.
  while (!TreeShows(Layout, QStringLiteral("Свой отдел")))
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_FALSE(Bar->isVisible());

  auto Other = Database->OpenAnother();
  TRegisterBuilder(*Other).Department(QStringLiteral("Отдел коллеги"));
  // Started after the colleague's department has been written, so the time covers only the notice
  // and not the writing.
  QElapsedTimer Since;
  Since.start();
  // Waits up to 10 seconds although only 1 is allowed. A bar that comes after 3 seconds is then
  // reported with its real time instead of merely as missing.
  while (!Bar->isVisible() && Since.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  const qint64 Took = Since.elapsed();
  ASSERT_TRUE(Bar->isVisible());
  EXPECT_LT(Took, 1000) << "from the commit to the bar";
  EXPECT_FALSE(TreeShows(Layout, QStringLiteral("Отдел коллеги"))) << "nothing read unasked";
  if (GetParam() == engPostgreSQL) {
    EXPECT_FALSE(DocumentBar->isVisible()) << "the documents' tab shows no departments";
  }

  // No events are handled between the click and the checks, so the refresh has to hide the bar and
  // read the new department before the click returns.
  QTest::mouseClick(Bar->btRefresh, Qt::LeftButton);
  EXPECT_FALSE(Bar->isVisible());
  EXPECT_TRUE(TreeShows(Layout, QStringLiteral("Отдел коллеги")));
}
