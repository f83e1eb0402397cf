// The updater, in a folder of the test's own, against a register holding
// signed versions.
#include "Connection.h"
#include "DataSet.h"
#include "KovraDialog.h"
#include "KovraUpdate.h"
#include "RegisterTest.h"
#include "UpdateMain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

namespace {

class Update : public TRegisterTest {
protected:
  void SetUp() override {
    TRegisterTest::SetUp();
    Key = GeneratePrivateKey();
    Previous = SetMessageHandler([this](const TMessage& M) {
      Messages.append(M.Text);
      return true;
    });
  }
  void TearDown() override {
    SetMessageHandler(Previous);
    TRegisterTest::TearDown();
  }
  void Store(const QString& Version, const QByteArray& Program, bool Signed = true) {
    Add("VXProgramm", "ID", {"Version", "Programm", "Signature"},
        {Version, Program, Signed ? QVariant(SignProgram(Program, Key)) : QVariant()});
  }
  QString Path(const char* Name) const { return QDir(Folder.path()).filePath(QLatin1String(Name)); }
  void Put(const char* Name, const QByteArray& Bytes) {
    QFile F(Path(Name));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
  }
  QByteArray Read(const char* Name) {
    QFile F(Path(Name));
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("(none)");
  }
  /// The updater on its own connection to the test's database.
  std::unique_ptr<TUpdateFM> Updater(TConnection* C = nullptr) {
    Own = Database->OpenAnother();
    Own->Close();
    auto U = std::make_unique<TUpdateFM>(C ? C : Own.get(), Folder.path(), PublicKeyOf(Key));
    U->StartProgram = [this](const QString& P) {
      Started.append(P);
      return true;
    };
    return U;
  }

  QByteArray Key;
  QTemporaryDir Folder;
  QStringList Messages, Started;
  std::unique_ptr<TConnection> Own;
  TMessageHandler Previous;
};
VX_INSTANTIATE_ENGINES(Update);

TEST_P(Update, ReplacesTheProgramKeepingTheOldAsBackup) {
  Store(QStringLiteral("1.0.00000001"), "old version");
  Store(QStringLiteral("1.2.00000003"), "new version");
  Store(QStringLiteral("1.1.00000009"), "middle version");
  Put("Vantorix", "running program");
  Put("Vantorix.bak", "last update's backup");
  auto U = Updater();
  ASSERT_TRUE(U->Run()) << Messages.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Read("Vantorix"), QByteArray("new version"));
  EXPECT_TRUE(QFileInfo(Path("Vantorix")).isExecutable());
  EXPECT_EQ(Read("Vantorix.bak"), QByteArray("running program"));
  EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new")));
  EXPECT_EQ(Started, QStringList{Path("Vantorix")});
  EXPECT_EQ(U->pbDone->value(), 4);

  // Alone in an empty folder: the newest is written and started.
  QFile::remove(Path("Vantorix"));
  QFile::remove(Path("Vantorix.bak"));
  ASSERT_TRUE(Updater()->Run());
  EXPECT_EQ(Read("Vantorix"), QByteArray("new version"));
  EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.bak")));
}

// Refused before anything in the folder changes.
TEST_P(Update, ABadStoredProgramLeavesTheOldOneUntouched) {
  const struct {
    const char* Case;
    std::function<void()> Stored;
    const char* Says;
  } Cases[] = {
      {"unsigned", [&] { Store(QStringLiteral("2.0.00000001"), "unsigned", false); }, "подпис"},
      {"tampered",
       [&] {
         Add("VXProgramm", "ID", {"Version", "Programm", "Signature"},
             {QStringLiteral("2.0.00000001"), QByteArray("tampered"),
              SignProgram("the signed one", Key)});
       },
       "подпис"},
      {"no program", [&] { Store(QStringLiteral("2.0.00000001"), QByteArray()); },
       "без файла программы"},
  };
  for (const auto& C : Cases) {
    Db->Execute(QStringLiteral(R"(DELETE FROM "VXProgramm")"));
    C.Stored();
    Put("Vantorix", "running program");
    Put("Vantorix.bak", "backup");
    Messages.clear();
    EXPECT_FALSE(Updater()->Run()) << C.Case;
    EXPECT_EQ(Read("Vantorix"), QByteArray("running program")) << C.Case;
    EXPECT_EQ(Read("Vantorix.bak"), QByteArray("backup")) << C.Case;
    EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new"))) << C.Case;
    ASSERT_EQ(Messages.size(), 1) << C.Case;
    EXPECT_TRUE(Messages[0].contains(QString::fromUtf8(C.Says), Qt::CaseInsensitive))
        << C.Case << ": " << Messages[0].toStdString();
  }
  EXPECT_TRUE(Started.isEmpty());
}

TEST_P(Update, AHeldProgramFileIsReportedNotWaitedForeverAndKept) {
  Store(QStringLiteral("2.0.00000001"), "new version");
  Put("Vantorix", "running program");
  auto U = Updater();
  U->RenameTimeoutMs = 300;
  U->RenameFile = [this](const QString& From, const QString& To) {
    return From != Path("Vantorix") && QFile::rename(From, To);
  };
  EXPECT_FALSE(U->Run());
  EXPECT_EQ(Read("Vantorix"), QByteArray("running program"));
  EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new")));
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_TRUE(Messages[0].contains(QStringLiteral("не освободила"))) << Messages[0].toStdString();
}

// The states a killed run leaves, step by step: the next run finishes.
TEST_P(Update, AnInterruptedRunIsUndoneAndFinishedByTheNext) {
  Store(QStringLiteral("2.0.00000001"), "new version");
  const struct {
    const char* Killed;
    std::vector<std::pair<const char*, QByteArray>> Files;
  } States[] = {
      {"while writing the new file", {{"Vantorix", "old"}, {"Vantorix.new", "new ver"}}},
      {"after the backup, before the swap",
       {{"Vantorix.bak", "old"}, {"Vantorix.new", "new version"}}},
      {"after the swap", {{"Vantorix.bak", "old"}, {"Vantorix", "new version"}}},
  };
  for (const auto& S : States) {
    for (const char* Name : {"Vantorix", "Vantorix.bak", "Vantorix.new"})
      QFile::remove(Path(Name));
    for (const auto& [Name, Bytes] : S.Files)
      Put(Name, Bytes);
    auto U = Updater();
    U->Recover();
    EXPECT_TRUE(QFileInfo::exists(Path("Vantorix"))) << S.Killed << ": a program in place";
    EXPECT_FALSE(QFileInfo::exists(Path("Vantorix.new"))) << S.Killed;
    ASSERT_TRUE(U->Run()) << S.Killed;
    EXPECT_EQ(Read("Vantorix"), QByteArray("new version")) << S.Killed;
  }
}

TEST_P(Update, AnUnreachableDatabaseMovesNothing) {
  Put("Vantorix", "running program");
  TConnection Nowhere;
  Nowhere.SetEngine(GetParam());
  Nowhere.SetConnectionTimeout(5);
  Nowhere.SetDataSource(GetParam() == engSQLite ? Path("no/such/folder/Vantorix.db")
                                                : QStringLiteral("127.0.0.1:1"));
  auto U = Updater(&Nowhere);
  EXPECT_FALSE(U->Run());
  EXPECT_EQ(U->laMessege->text(), QStringLiteral("Подключение к серверу"));
  EXPECT_EQ(U->pbDone->value(), 0);
  EXPECT_EQ(Read("Vantorix"), QByteArray("running program"));
  EXPECT_EQ(Messages.size(), 1);
}

} // namespace
