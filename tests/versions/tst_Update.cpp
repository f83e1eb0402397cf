// The updater, in a folder of the test's own, against a register holding
// signed versions.
#include "Connection.h"
#include "DataSet.h"
#include "KovraDialog.h"
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"
#include "RegisterTest.h"
#include "TestProgram.h"
#include "UpdateMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

// Runs the real updater window against signed rows in the test's database and files in Folder.
// Messages and program starts are intercepted and recorded in Messages and Started, so a test can
// check them without a dialog opening or a process being launched. A test stores rows and puts
// files first, then calls Updater() and Run().
class Update : public TRegisterTest {
protected:
  void SetUp() override {
    TRegisterTest::SetUp();
    Key = GeneratePrivateKey();
    // The handler captures this fixture, so TearDown() must put the previous one back before the
    // fixture is destroyed.
    Previous = SetMessageHandler([this](const TMessage& M) {
      Messages.append(M.Text);
      return true;
    });
  }
  void TearDown() override {
    SetMessageHandler(Previous);
    TRegisterTest::TearDown();
  }
  /// A program of its version note's key, signed for that key.
  void Store(const QString& VersionText, const QByteArray& Body = "program") {
    // Note, row key and signature all come from the one VersionText, so they agree. Tests that
    // need them to disagree add their rows directly.
    const QByteArray Program = TestProgram(VersionText, Body);
    const QString Version = FormatVersionKey(VersionText);
    Add("VXProgramm", "ID", {"Version", "Programm", "Signature"},
        {Version, Program, SignProgram(TProgramStamp::Of(Version, Program), Key)});
  }
  QString Path(const char* Name) const { return QDir(Folder.path()).filePath(QLatin1String(Name)); }
  void Put(const char* Name, const QByteArray& Bytes) {
    QFile F(Path(Name));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
  }
  QByteArray Read(const char* Name) {
    QFile F(Path(Name));
    // The marker tells a missing file from an empty one in comparisons.
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("(none)");
  }
  /// The updater on its own connection to the test's database.
  std::unique_ptr<TUpdateFM> Updater(TConnection* C = nullptr) {
    // A new call replaces Own and so destroys the connection of the updater made before; that
    // updater must not be run again. The connection is handed over closed, so the updater has to
    // open it itself.
    Own = Database->OpenAnother();
    Own->Close();
    auto U = std::make_unique<TUpdateFM>(C ? C : Own.get(), Folder.path(), PublicKeyOf(Key));
    // Returning true reports a successful start, though only the path and arguments are recorded.
    U->StartProgram = [this](const QString& P, const QStringList& Arguments) {
      Started.append(QStringList{P} + Arguments);
      return true;
    };
    return U;
  }

  QByteArray Key;
  QTemporaryDir Folder;
  QStringList Messages;
  QList<QStringList> Started;
  std::unique_ptr<TConnection> Own;
  TMessageHandler Previous;
};
VX_INSTANTIATE_ENGINES(Update);

TEST_P(Update, ReplacesTheProgramKeepingTheOldAsBackup) {
  Store(QStringLiteral("1.0.0.1"), "old");
  Store(QStringLiteral("1.2.0.3"), "new");
  Store(QStringLiteral("1.1.0.9"), "middle");
  // TestProgram writes a fixed build time, so this second copy can be compared byte for byte with
  // the stored one.
  const QByteArray New = TestProgram(QStringLiteral("1.2.0.3"), "new");
  Put("Vantorix", TestProgram(QStringLiteral("1.0.0.1"), "running"));
  Put("Vantorix.bak", "last update's backup");
  auto U = Updater();
  EXPECT_EQ(U->windowType(), Qt::Dialog);
  EXPECT_EQ(U->windowFlags() & (Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
            Qt::WindowCloseButtonHint)
      << "a dialog's frame with the close box alone";
  ASSERT_TRUE(U->Run()) << Messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Read("Vantorix"), New);
  EXPECT_TRUE(QFileInfo(Path("Vantorix")).isExecutable());
  // The backup is the program that was in place, with the body "running". It is neither the older
  // backup nor the stored row of the same version, whose body is "old".
  EXPECT_EQ(Read("Vantorix.bak"), TestProgram(QStringLiteral("1.0.0.1"), "running"));
  EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new")));
  EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new.part")));
  ASSERT_EQ(Started.size(), 1);
  EXPECT_EQ(Started[0], (QStringList{Path("Vantorix"), QStringLiteral("--updated-to"),
                                     FormatVersionKey(QStringLiteral("1.2.0.3"))}))
      << "the new program learns which version it was put in place as";
  EXPECT_EQ(U->pbDone->value(), 4);

  // Alone in an empty folder: the newest is written and started.
  QFile::remove(Path("Vantorix"));
  // With no program in place there is no version to compare and nothing to back up, so no backup
  // may appear afterwards.
  QFile::remove(Path("Vantorix.bak"));
  ASSERT_TRUE(Updater()->Run());
  EXPECT_EQ(Read("Vantorix"), New);
  EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.bak")));
}

// Only forward: a stored version older than the one in place, or the same,
// is never put there; the program in place is started as it is.
TEST_P(Update, NeverBackwardsNorTheSameAgain) {
  Store(QStringLiteral("1.0.0.1"));
  for (const char* InPlace : {"1.0.0.1", "1.5.0.0"}) {
    const QByteArray Program = TestProgram(QString::fromLatin1(InPlace), "in place");
    Put("Vantorix", Program);
    Started.clear();
    EXPECT_TRUE(Updater()->Run()) << InPlace;
    EXPECT_EQ(Read("Vantorix"), Program) << InPlace;
    EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.bak"))) << InPlace;
    EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new"))) << InPlace;
    // The path stands alone: "--updated-to" is passed only after a replacement.
    EXPECT_EQ(Started, QList<QStringList>{QStringList{Path("Vantorix")}}) << InPlace;
  }
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();
}

// Refused before anything in the folder changes: a stored row that is not
// what the administrator signed, or not the version its key says.
TEST_P(Update, ABadStoredProgramLeavesTheOldOneUntouched) {
  const QString Key2 = QStringLiteral("2.0.00000001");
  const QByteArray Two = TestProgram(QStringLiteral("2.0.0.1"));
  // Unlike Store(), this lets key, program and signature contradict each other.
  auto Row = [&](const QString& Version, const QByteArray& Program, const QVariant& Signature) {
    Add("VXProgramm", "ID", {"Version", "Programm", "Signature"}, {Version, Program, Signature});
  };
  // Each row is added by a function, not at once, because the table is emptied before every case.
  // Says is a fragment of the message expected, which shows that the run failed for the intended
  // reason and not for another.
  const struct {
    const char* Case;
    std::function<void()> Stored;
    const char* Says;
  } Cases[] = {
      {"unsigned", [&] { Row(Key2, Two, QVariant()); }, "не подписана"},
      {"tampered",
       [&] { Row(Key2, TestProgram("2.0.0.1", "tampered"), SignProgram(TProgramStamp::Of(Key2, Two), Key)); },
       "подпись"},
      {"relabelled: signed as another version",
       [&] {
         const QByteArray One = TestProgram(QStringLiteral("2.0.0.1"));
         Row(QStringLiteral("3.0.00000001"), One,
             SignProgram(TProgramStamp::Of(Key2, One), Key));
       },
       "подпись"},
      {"the updater's signature on a program",
       [&] { Row(Key2, Two, SignProgram(TProgramStamp::Of(QStringLiteral("update"), Two), Key)); },
       "подпись"},
      {"signed under a key not its own",
       [&] {
         // Our own build under a higher key: it would be fetched at every start.
         const QByteArray Own = TestProgram(QStringLiteral("1.0.0.1"));
         const QString Higher = QStringLiteral("9.0.00000001");
         Row(Higher, Own, SignProgram(TProgramStamp::Of(Higher, Own), Key));
       },
       "отвергнута"},
      {"no program", [&] { Row(Key2, QByteArray(), QVariant()); }, "без файла программы"},
  };
  for (const auto& C : Cases) {
    Db->Execute(QStringLiteral(R"(DELETE FROM "VXProgramm")"));
    C.Stored();
    // Both files are written anew for each case, so damage done in one case cannot hide in the
    // next.
    Put("Vantorix", "running program");
    Put("Vantorix.bak", "backup");
    Messages.clear();
    EXPECT_FALSE(Updater()->Run()) << C.Case;
    EXPECT_EQ(Read("Vantorix"), QByteArray("running program")) << C.Case;
    EXPECT_EQ(Read("Vantorix.bak"), QByteArray("backup")) << C.Case;
    EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new"))) << C.Case;
    EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new.part"))) << C.Case;
    ASSERT_EQ(Messages.size(), 1) << C.Case;
    EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(C.Says), Qt::CaseInsensitive))
        << C.Case << ": " << Messages[0].toStdString();
  }
  // Started is not cleared between the cases, so this covers all of them.
  EXPECT_TRUE(Started.isEmpty());
}

TEST_P(Update, AHeldProgramFileIsReportedNotWaitedForeverAndKept) {
  Store(QStringLiteral("2.0.0.1"));
  Put("Vantorix", "running program");
  auto U = Updater();
  // Keeps the retries short, so the test ends soon although the rename never succeeds.
  U->RenameTimeoutMs = 300;
  // Only a rename onto the program's own name fails, and it fails before the disk is touched.
  // Other renames are real, so the run gets as far as the swap itself.
  U->RenameFile = [this](const QString& From, const QString& To) {
    return To != Path("Vantorix") && QFile::rename(From, To);
  };
  EXPECT_FALSE(U->Run());
  EXPECT_EQ(Read("Vantorix"), QByteArray("running program"));
  // The fetched file must not stay behind after the failed swap.
  EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new")));
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("не встала на место"))) << Messages[0].toStdString();
}

// The states a killed run can leave, step by step, and one an earlier
// build left: the next run cleans up and finishes.
TEST_P(Update, AnInterruptedRunIsUndoneAndFinishedByTheNext) {
  Store(QStringLiteral("2.0.0.1"), "new version");
  const QByteArray New = TestProgram(QStringLiteral("2.0.0.1"), "new version");
  // Each entry lists the files present when the run stopped. "new ver" is a cut-off download. In
  // the last state no "Vantorix" exists at all, so Recover() has to provide one from what is left.
  const struct {
    const char* Killed;
    std::vector<std::pair<const char*, QByteArray>> Files;
  } States[] = {
      {"while fetching", {{"Vantorix", "old"}, {"Vantorix.new.part", "new ver"}}},
      {"after fetching", {{"Vantorix", "old"}, {"Vantorix.new", New}}},
      {"after the backup", {{"Vantorix", "old"}, {"Vantorix.bak", "old"}, {"Vantorix.new", New}}},
      {"after the swap", {{"Vantorix.bak", "old"}, {"Vantorix", New}}},
      {"an earlier build, between its renames",
       {{"Vantorix.bak", "old"}, {"Vantorix.new", New}}},
  };
  for (const auto& S : States) {
    // Files left by the previous state would change the one being set up, so all four names are
    // cleared first.
    for (const char* Name : {"Vantorix", "Vantorix.bak", "Vantorix.new", "Vantorix.new.part"})
      QFile::remove(Path(Name));
    for (const auto& [Name, Bytes] : S.Files)
      Put(Name, Bytes);
    auto U = Updater();
    // Called separately so that its result can be checked before Run() changes the folder again.
    // Even a completely fetched "Vantorix.new" is discarded here; Run() then fetches the version
    // afresh where it is still needed.
    U->Recover();
    EXPECT_TRUE(QFileInfo::exists(Path("Vantorix"))) << S.Killed << ": a program in place";
    EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new"))) << S.Killed;
    EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new.part"))) << S.Killed;
    ASSERT_TRUE(U->Run()) << S.Killed;
    EXPECT_EQ(Read("Vantorix"), New) << S.Killed;
  }
}

TEST_P(Update, AnUnreachableDatabaseMovesNothing) {
  Put("Vantorix", "running program");
  TConnection Nowhere;
  Nowhere.SetEngine(GetParam());
  Nowhere.SetConnectionTimeout(5);
  // SQLite creates a missing file but not missing folders, so opening this path fails. For
  // PostgreSQL the address is port 1 of the loopback interface.
  Nowhere.SetDataSource(GetParam() == engSQLite ? Path("no/such/folder/Vantorix.db")
                                                : QStringLiteral("127.0.0.1:1"));
  auto U = Updater(&Nowhere);
  EXPECT_FALSE(U->Run());
  // The label still names the connection step and the bar is at 0, so the run stopped before any
  // later step.
  EXPECT_EQ(U->laMessege->text(), QStringLiteral("Подключение к серверу"));
  EXPECT_EQ(U->pbDone->value(), 0);
  EXPECT_EQ(Read("Vantorix"), QByteArray("running program"));
  EXPECT_EQ(Messages.size(), 1);
}

} // namespace
