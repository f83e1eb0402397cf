// The cards' passwords: sealed in the database with a key kept outside it,
// opened by the data sets that read them, hidden from a program without the
// key.
#include "DataSet.h"
#include "Exceptions.h"
#include "RegisterTest.h"
#include "SecretKey.h"
#include "Secrets.h"

#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <tuple>

namespace {

// Runs card passwords through their whole way: typed into a data set, sealed on Post, read raw
// from the table and opened again on reading. The key in use belongs to the process, not to a
// connection, so the fixture sets its own before each test and puts it back afterwards, whatever
// key a test left behind. Later tests let SecretKey::Open choose the key from a file and the state
// of the database, and the last ones check the key files alone.
class CardSecrets : public TRegisterTest {
protected:
  void TearDown() override {
    Secrets::SetKey(Key);
    TRegisterTest::TearDown();
  }
  /// A card as the card editor reads and writes it.
  std::unique_ptr<TDataSet> Card(int ID, TConnection* C = nullptr) {
    // Given an ID that no row has, such as -1, the set opens empty and serves to insert a new
    // card.
    auto D = std::make_unique<TDataSet>();
    D->SetConnection(C ? C : Db);
    D->SetCommandText(QStringLiteral(
        R"(SELECT "ID", "Login", "Name", "Pass", "MailPass" FROM "User" WHERE "ID" = :ID)"));
    D->Parameters().ParamByName(QStringLiteral("ID")).SetValue(ID);
    // Read-only because the database assigns the key. A new card's ID can be read from this field
    // after Post.
    D->AddField(QStringLiteral("ID"), ftInteger)->SetReadOnly(true);
    D->AddField(QStringLiteral("Login"), ftString, 25);
    D->AddField(QStringLiteral("Name"), ftString, 100);
    D->AddField(QStringLiteral("Pass"), ftString, 20);
    D->AddField(QStringLiteral("MailPass"), ftString, 50);
    D->SetUpdateTable(QStringLiteral("User"), QStringLiteral("ID"));
    D->Open();
    return D;
  }
  QString Stored(int ID, const char* Column = "Pass") {
    // Reads by a plain query, past the data set that opens passwords, so the result is the text as
    // it lies in the table. The column goes into the SQL as a name, which cannot be bound as a
    // value.
    return Value(QStringLiteral(R"(SELECT "%1" FROM "User" WHERE "ID" = ?)")
                     .arg(QLatin1String(Column)),
                 {ID})
        .toString();
  }
  // Made once for each test object. The key's file disappears with the temporary folder when the
  // lambda returns, and only the bytes are kept.
  const QByteArray Key = [] {
    QTemporaryDir D;
    return Secrets::LoadKeyFile(D.filePath(QStringLiteral("k")), true);
  }();
  void SetUp() override {
    TRegisterTest::SetUp();
    Secrets::SetKey(Key);
  }
};
VX_INSTANTIATE_ENGINES(CardSecrets);

TEST_P(CardSecrets, SealedInTheDatabaseOpenedWhenRead) {
  auto New = Card(-1);
  New->Insert();
  New->FieldByName(QStringLiteral("Login"))->SetAsString(QStringLiteral("petrov"));
  New->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("2345"));
  New->FieldByName(QStringLiteral("MailPass"))->SetAsString(QStringLiteral("Почта-пароль9"));
  New->Post();
  const int ID = New->FieldByName(QStringLiteral("ID"))->AsInteger();
  // The table now holds the sealed text, but the set that wrote it must go on showing what was
  // typed.
  EXPECT_EQ(New->FieldByName(QStringLiteral("Pass"))->AsString(), QStringLiteral("2345"));
  for (const char* Column : {"Pass", "MailPass"}) {
    EXPECT_TRUE(Secrets::IsSealed(Stored(ID, Column))) << Stored(ID, Column).toStdString();
    EXPECT_FALSE(Stored(ID, Column).contains(QStringLiteral("2345")));
  }
  // The lists read them opened too, through their procedures.
  TDataSet List;
  List.SetConnection(Db);
  List.SetCommandType(cmdStoredProc);
  List.SetCommandText(QStringLiteral("GridDomainUser"));
  List.Open();
  ASSERT_TRUE(List.Locate(QStringLiteral("ID"), ID));
  EXPECT_EQ(List.FieldByName(QStringLiteral("MailPass"))->AsString(),
            QStringLiteral("Почта-пароль9"));

  // Two sealings of one password differ; the same password typed again
  // writes nothing.
  const QString Before = Stored(ID);
  auto Again = Card(ID);
  Again->Edit();
  Again->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("2345"));
  Again->Post();
  // A new sealing of the same password would give another text, so an equal one proves that the
  // column was not written.
  EXPECT_EQ(Stored(ID), Before);
  Again->Edit();
  Again->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("6789"));
  Again->Post();
  EXPECT_NE(Stored(ID), Before);
  EXPECT_EQ(Secrets::Open(Stored(ID)), QStringLiteral("6789"));

  // Another user's change of the password since it was read is not overwritten.
  auto Mine = Card(ID);
  // Both cards are read before either is written, so after Theirs is posted Mine still holds the
  // older password and its Post must be refused.
  auto Theirs = Card(ID);
  Theirs->Edit();
  Theirs->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("1111"));
  Theirs->Post();
  Mine->Edit();
  Mine->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("2222"));
  EXPECT_THROW(Mine->Post(), EDatabaseError);
  EXPECT_EQ(Secrets::Open(Stored(ID)), QStringLiteral("1111"));

  // A copy of the embedded database holds no password in the clear.
  if (GetParam() == engSQLite) {
    // Closed first, so that the file on disk is complete when its bytes are searched.
    Db->Close();
    QFile File(Database->DataSource());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    EXPECT_FALSE(Bytes.contains("1111"));
    EXPECT_FALSE(Bytes.contains(QStringLiteral("Почта-пароль9").toUtf8()));
    // The login is stored in the clear and must be found. This shows that the search looks at the
    // real data and that the two misses above mean something.
    EXPECT_TRUE(Bytes.contains("petrov"));
  }
}

TEST_P(CardSecrets, WithoutTheKeyHiddenUnchangeableAndKept) {
  const int ID = Add("User", "ID", {"Login", "Pass"},
                     {QStringLiteral("petrov"), Secrets::Seal(QStringLiteral("2345"))});
  const QString Sealed = Stored(ID);
  // The second key has the right length but not the right bytes, so it can be set and still opens
  // nothing.
  for (const QByteArray& Other : {QByteArray(), QByteArray(32, 'x')}) {
    Secrets::SetKey(Other); // none, or another installation's
    auto C = Card(ID);
    EXPECT_EQ(C->FieldByName(QStringLiteral("Pass"))->AsString(), Secrets::Hidden());
    C->Edit();
    // Another field is changed so that Post has a row to write while the password field holds only
    // the placeholder. The placeholder must not reach the table.
    C->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Петров"));
    if (Other.isEmpty()) {
      try {
        // The refusal comes when the field is set, before any Post, so the user learns of it while
        // still typing.
        C->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("9999"));
        ADD_FAILURE() << "changed without the key";
      } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("нет ключа паролей")));
      }
    }
    C->Post();
    EXPECT_EQ(Stored(ID), Sealed) << "the other fields written, the password kept";
  }
  // With the right key back the old password opens, so both rounds of editing left it usable.
  Secrets::SetKey(Key);
  EXPECT_EQ(Card(ID)->FieldByName(QStringLiteral("Pass"))->AsString(), QStringLiteral("2345"));
}

// Passwords an older build or a tool stored in the clear are sealed at the
// first start that has the key, in one go; a second start finds none.
TEST_P(CardSecrets, ClearPasswordsAreSealedAtTheFirstStartWithTheKey) {
  const int A = Add("User", "ID", {"Login", "Pass", "MailPass"},
                    {QStringLiteral("a"), QStringLiteral("1234"), QStringLiteral("почта")});
  const int B = Add("User", "ID", {"Login", "SkypePass"}, {QStringLiteral("b"), QStringLiteral("sk")});
  QTemporaryDir D;
  // The path is new and nothing is sealed yet, so a key is made here and takes the place of the
  // fixture's. The passwords below are opened with it.
  const SecretKey::TOpened First = SecretKey::Open(*Db, D.filePath(QStringLiteral("k")), true);
  EXPECT_TRUE(First.Loaded) << First.Problem.toStdString();
  EXPECT_TRUE(First.Problem.isEmpty());
  // Two passwords of the first user and one of the second. Logins and empty columns are not
  // counted.
  EXPECT_EQ(First.SealedNow, 3);
  for (const auto& [Id, Column, Plain] :
       {std::tuple{A, "Pass", "1234"}, std::tuple{A, "MailPass", "почта"},
        std::tuple{B, "SkypePass", "sk"}}) {
    EXPECT_TRUE(Secrets::IsSealed(Stored(Id, Column))) << Column;
    EXPECT_EQ(Secrets::Open(Stored(Id, Column)), QString::fromUtf8(Plain)) << Column;
  }
  EXPECT_TRUE(Stored(B, "Pass").isEmpty()) << "a Null stays a Null";
  EXPECT_EQ(SecretKey::Open(*Db, D.filePath(QStringLiteral("k")), true).SealedNow, 0);
}

// A key is made only while nothing is sealed: a missing one is said to be
// missing, a foreign one refused, and in both cases the passwords stay
// hidden and cannot be changed.
TEST_P(CardSecrets, AMissingOrForeignKeyIsNeverTakenForTheRegistersOwn) {
  QTemporaryDir D;
  const QString Path = D.filePath(QStringLiteral("Vantorix.db.key"));
  // Makes the register's own key, with which the card below is sealed.
  ASSERT_TRUE(SecretKey::Open(*Db, Path, true).Loaded);
  auto New = Card(-1);
  New->Insert();
  New->FieldByName(QStringLiteral("Login"))->SetAsString(QStringLiteral("petrov"));
  New->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("2345"));
  New->Post();
  const int ID = New->FieldByName(QStringLiteral("ID"))->AsInteger();
  const QString Sealed = Stored(ID);

  ASSERT_TRUE(QFile::remove(Path));
  // The last argument allows a key to be made, yet none may be: with a new key in place the sealed
  // passwords could not be opened, and the loss would look like a normal start.
  SecretKey::TOpened Missing = SecretKey::Open(*Db, Path, true);
  EXPECT_FALSE(Missing.Loaded);
  EXPECT_FALSE(QFile::exists(Path)) << "no new key over sealed passwords";
  EXPECT_TRUE(Missing.Problem.contains(QStringLiteral("не создан"))) << Missing.Problem.toStdString();
  EXPECT_FALSE(Secrets::HasKey());
  EXPECT_EQ(Card(ID)->FieldByName(QStringLiteral("Pass"))->AsString(), Secrets::Hidden());

  // Another register's key, even where this one's is expected.
  const QString Foreign = D.filePath(QStringLiteral("foreign.key"));
  // Makes a well-formed key file that has nothing to do with this database, so only a comparison
  // with the database can tell it apart.
  Secrets::LoadKeyFile(Foreign, true);
  for (const QString& P : {Foreign, Path}) {
    if (P == Path) {
      // QFile::copy does not overwrite, so this works only because the register's own file was
      // removed above and not made again.
      ASSERT_TRUE(QFile::copy(Foreign, Path));
    }
    const SecretKey::TOpened Other = SecretKey::Open(*Db, P, true);
    EXPECT_FALSE(Other.Loaded);
    EXPECT_TRUE(Other.Problem.contains(QStringLiteral("не от этой базы")))
        << Other.Problem.toStdString();
    EXPECT_FALSE(Secrets::HasKey());
    auto C = Card(ID);
    EXPECT_EQ(C->FieldByName(QStringLiteral("Pass"))->AsString(), Secrets::Hidden());
    C->Edit();
    EXPECT_THROW(C->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("9")),
                 Exception);
    // Leaves the edit without writing, so the comparison below sees only what opening with the
    // wrong key did.
    C->Cancel();
  }
  EXPECT_EQ(Stored(ID), Sealed) << "nothing lost";
}

// A key file is read only when it is a file of the key's size that nobody
// but its owner may read.
TEST(SecretKey, OnlyAPrivateFileOfTheKeysSizeIsRead) {
  QTemporaryDir D;
  const QString Good = D.filePath(QStringLiteral("good.key"));
  Secrets::LoadKeyFile(Good, true);
  const QString Shared = D.filePath(QStringLiteral("shared.key"));
  // The same bytes as the good file, now readable by the group, so the permissions alone must
  // cause the refusal.
  QFile::copy(Good, Shared);
  QFile::setPermissions(Shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadGroup);
  const QString Big = D.filePath(QStringLiteral("big.key"));
  {
    QFile F(Big);
    F.open(QIODevice::WriteOnly);
    // One mebibyte with the right permissions, so that only the size is wrong.
    F.write(QByteArray(1 << 20, 'A'));
    F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  const QString Fifo = D.filePath(QStringLiteral("fifo.key"));
  // Opening a pipe for reading normally waits for a writer, and none comes here, so the kind of
  // file has to be found out without such a wait. Reading /dev/zero to its end would likewise
  // never finish.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
  const struct {
    QString Path;
    const char* Says;
  } Cases[] = {
      {Shared, "chmod 600"},
      {QStringLiteral("/dev/zero"), "не обычный файл"},
      {Fifo, "не обычный файл"},
      {D.path(), "не обычный файл"},
      {Big, "повреждён"},
  };
  for (const auto& C : Cases) {
    try {
      Secrets::LoadKeyFile(C.Path, true);
      ADD_FAILURE() << C.Path.toStdString() << " was read";
    } catch (const Exception& E) {
      // Each case has its own expected wording, so a file refused for a different reason than the
      // one meant fails the test.
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Says)))
          << C.Path.toStdString() << ": " << E.Message().toStdString();
    }
  }
  // The untouched file is still accepted, which shows that the refusals above came from what was
  // changed.
  EXPECT_EQ(Secrets::LoadKeyFile(Good, false).size(), 32);
}

TEST(SecretKey, MadeForItsOwnerAloneAndReadBack) {
  QTemporaryDir D;
  // The folder sub does not exist yet, so loading has to make it along with the key.
  const QString Path = D.filePath(QStringLiteral("sub/Vantorix.db.key"));
  const QByteArray K = Secrets::LoadKeyFile(Path, true);
  EXPECT_EQ(K.size(), 32);
  // In Qt's permission flags 0x0077 covers the bits of the group and of all others. The owner's
  // bits lie above it.
  EXPECT_EQ(QFile::permissions(Path) & 0x0077, 0) << "nobody but the owner";
  EXPECT_TRUE(QFile::permissions(Path) & QFileDevice::ReadOwner);
  EXPECT_EQ(Secrets::LoadKeyFile(Path, false), K);
  // Without leave to make a key, a missing file is an error.
  EXPECT_THROW(Secrets::LoadKeyFile(D.filePath(QStringLiteral("none")), false), Exception);
  QFile Bad(D.filePath(QStringLiteral("bad")));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  Bad.write("short\n");
  Bad.close();
  EXPECT_THROW(Secrets::LoadKeyFile(Bad.fileName(), false), Exception);
}

} // namespace
