// The cards' passwords: sealed in the database with a key kept outside it,
// opened by the data sets that read them, hidden from a program without the
// key.
#include "DataSet.h"
#include "Exceptions.h"
#include "RegisterTest.h"
#include "Secrets.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class CardSecrets : public TRegisterTest {
protected:
  void TearDown() override {
    Secrets::SetKey(Key);
    TRegisterTest::TearDown();
  }
  /// A card as the card editor reads and writes it.
  std::unique_ptr<TDataSet> Card(int ID, TConnection* C = nullptr) {
    auto D = std::make_unique<TDataSet>();
    D->SetConnection(C ? C : Db);
    D->SetCommandText(QStringLiteral(
        R"(SELECT "ID", "Login", "Name", "Pass", "MailPass" FROM "User" WHERE "ID" = :ID)"));
    D->Parameters().ParamByName(QStringLiteral("ID")).SetValue(ID);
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
    return Value(QStringLiteral(R"(SELECT "%1" FROM "User" WHERE "ID" = ?)")
                     .arg(QLatin1String(Column)),
                 {ID})
        .toString();
  }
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
  EXPECT_EQ(Stored(ID), Before);
  Again->Edit();
  Again->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("6789"));
  Again->Post();
  EXPECT_NE(Stored(ID), Before);
  EXPECT_EQ(Secrets::Open(Stored(ID)), QStringLiteral("6789"));

  // Another user's change of the password since it was read is not overwritten.
  auto Mine = Card(ID);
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
    Db->Close();
    QFile File(Database->DataSource());
    ASSERT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    EXPECT_FALSE(Bytes.contains("1111"));
    EXPECT_FALSE(Bytes.contains(QStringLiteral("Почта-пароль9").toUtf8()));
    EXPECT_TRUE(Bytes.contains("petrov"));
  }
}

TEST_P(CardSecrets, WithoutTheKeyHiddenUnchangeableAndKept) {
  const int ID = Add("User", "ID", {"Login", "Pass"},
                     {QStringLiteral("petrov"), Secrets::Seal(QStringLiteral("2345"))});
  const QString Sealed = Stored(ID);
  for (const QByteArray& Other : {QByteArray(), QByteArray(32, 'x')}) {
    Secrets::SetKey(Other); // none, or another installation's
    auto C = Card(ID);
    EXPECT_EQ(C->FieldByName(QStringLiteral("Pass"))->AsString(), Secrets::Hidden());
    C->Edit();
    C->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Петров"));
    if (Other.isEmpty()) {
      try {
        C->FieldByName(QStringLiteral("Pass"))->SetAsString(QStringLiteral("9999"));
        ADD_FAILURE() << "changed without the key";
      } catch (const Exception& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("нет ключа паролей")));
      }
    }
    C->Post();
    EXPECT_EQ(Stored(ID), Sealed) << "the other fields written, the password kept";
  }
  Secrets::SetKey(Key);
  EXPECT_EQ(Card(ID)->FieldByName(QStringLiteral("Pass"))->AsString(), QStringLiteral("2345"));
}

TEST(SecretKey, MadeForItsOwnerAloneAndReadBack) {
  QTemporaryDir D;
  const QString Path = D.filePath(QStringLiteral("sub/Vantorix.db.key"));
  const QByteArray K = Secrets::LoadKeyFile(Path, true);
  EXPECT_EQ(K.size(), 32);
  EXPECT_EQ(QFile::permissions(Path) & 0x0077, 0) << "nobody but the owner";
  EXPECT_TRUE(QFile::permissions(Path) & QFileDevice::ReadOwner);
  EXPECT_EQ(Secrets::LoadKeyFile(Path, false), K);
  EXPECT_THROW(Secrets::LoadKeyFile(D.filePath(QStringLiteral("none")), false), Exception);
  QFile Bad(D.filePath(QStringLiteral("bad")));
  ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
  Bad.write("short\n");
  Bad.close();
  EXPECT_THROW(Secrets::LoadKeyFile(Bad.fileName(), false), Exception);
}

} // namespace
