// The schema: migrations, the counts the database keeps, display names,
// order values and the limits of texts.
#include "Exceptions.h"
#include "Schema.h"
#include "ServerFixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <barrier>
#include <thread>

using Schema_ = TServerTest;
// Checks what the database does by itself on either engine: tests write rows through helpers or
// plain SQL, then read back columns that no test statement set. The parameterized tests run once
// for each engine, on the fixture's connection, whose database is already at the latest version.
// Tests that need another starting state, such as a bare file, a server role with few rights or a
// register at an earlier version, make a database of their own and migrate it themselves.
VX_INSTANTIATE_ENGINES(Schema_);

TEST_P(Schema_, MigratesOnceAndRefusesANewerDatabase) {
  EXPECT_EQ(Schema::Version(*Db), Schema::LatestVersion());
  Schema::Migrate(*Db);
  // The version is kept in a single row, which is why the updates of it below can do without a
  // WHERE. A second run of the migrations must neither add a row here nor repeat the default
  // document kinds.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "SchemaVersion")")).toInt(), 1);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "DocKind")")).toInt(), 4)
      << "defaults once";

  // Taken from LatestVersion() so that it stays one ahead when migrations are added.
  const int Newer = Schema::LatestVersion() + 1;
  Db->Execute(QStringLiteral(R"(UPDATE "SchemaVersion" SET "Version" = ?)"), {Newer});
  // This row is a witness: the refusal must come before anything is rebuilt or emptied, so exactly
  // this one department has to be there afterwards.
  Department(QStringLiteral("Бухгалтерия"));
  try {
    Schema::Migrate(*Db);
    FAIL() << "migrated a newer database";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("Обновите программу"))) << E.what();
  }
  EXPECT_EQ(Schema::Version(*Db), Newer) << "left as it was";
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Department")")).toInt(), 1);
}

TEST_P(Schema_, CountsFollowInsertsUpdatesAndDeletes) {
  const int Printers = Kind(QStringLiteral("Принтер"));
  const int Monitors = Kind(QStringLiteral("Монитор"));
  const int Hp = Add("Trademark", "ID", {"Name"}, {QStringLiteral("HP")});
  const int Firm =
      Add("Client", "IdClient", {"ClntNameFull", "Trademark"}, {QStringLiteral("ООО «ЭйчПи»"), Hp});
  const int Other =
      Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("АО «Техносервис»")});
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));

  // Reads seven counts in a fixed order: models and devices of the printers, models of the
  // monitors, clients of the trademark, models of Firm, documents of Other, documents of kind A.
  // The expected lists below follow the same order.
  auto Counts = [&] {
    return QList<int>{
        Value(QStringLiteral(R"(SELECT "UsesModel" FROM "Kind" WHERE "IdKind" = ?)"), {Printers})
            .toInt(),
        Value(QStringLiteral(R"(SELECT "UsesDevice" FROM "Kind" WHERE "IdKind" = ?)"), {Printers})
            .toInt(),
        Value(QStringLiteral(R"(SELECT "UsesModel" FROM "Kind" WHERE "IdKind" = ?)"), {Monitors})
            .toInt(),
        Value(QStringLiteral(R"(SELECT "Ranking" FROM "Trademark" WHERE "ID" = ?)"), {Hp}).toInt(),
        Value(QStringLiteral(R"(SELECT "CountModel" FROM "Client" WHERE "IdClient" = ?)"), {Firm})
            .toInt(),
        Value(QStringLiteral(R"(SELECT "CountDoc" FROM "Client" WHERE "IdClient" = ?)"), {Other})
            .toInt(),
        Value(QStringLiteral(R"(SELECT "Uses" FROM "DocKind" WHERE "ID" = 'A')")).toInt()};
  };
  // The fourth count is already 1 because Firm was inserted with its trademark. Other has none and
  // adds nothing.
  EXPECT_EQ(Counts(), (QList<int>{0, 0, 0, 1, 0, 0, 0}));
  const int M1 = Model(Printers, QStringLiteral("LaserJet"), Firm);
  const int M2 = Model(Printers, QStringLiteral("DeskJet"), Firm);
  Device(Place, Printers, QStringLiteral("принтер"));
  const int Doc =
      Add("Document", "IdDocument", {"DocKind", "DocClient"}, {QStringLiteral("A"), Other});
  // Two printer models made by Firm, one printer device and one document of kind A for Other give
  // 2, 1, 0, 1, 2, 1, 1.
  EXPECT_EQ(Counts(), (QList<int>{2, 1, 0, 1, 2, 1, 1}));

  // One statement changes two references at once, so three counts must move: printer models go
  // from 2 to 1, monitor models from 0 to 1 and Firm's models from 2 to 1.
  Db->Execute(
      QStringLiteral(
          R"(UPDATE "Model" SET "ModlKind" = ?, "ModlIdProducer" = NULL WHERE "IdModel" = ?)"),
      {Monitors, M2});
  Db->Execute(QStringLiteral(R"(UPDATE "Client" SET "Trademark" = NULL WHERE "IdClient" = ?)"),
              {Firm});
  // Only the kind changes, so kind A drops to 0 while Other, still the document's client, keeps
  // its count of 1.
  Db->Execute(QStringLiteral(R"(UPDATE "Document" SET "DocKind" = 'N' WHERE "IdDocument" = ?)"),
              {Doc});
  EXPECT_EQ(Counts(), (QList<int>{1, 1, 1, 0, 1, 1, 0}));
  Db->Execute(QStringLiteral(R"(UPDATE "Model" SET "ModlNote" = 'x' WHERE "IdModel" = ?)"), {M1});
  EXPECT_EQ(Counts(), (QList<int>{1, 1, 1, 0, 1, 1, 0})) << "other columns leave counts alone";

  // One statement deletes rows with different references: M1 still has its kind and Firm, while M2
  // has the other kind and a NULL producer, for which no client's count may go down.
  Db->Execute(QStringLiteral(R"(DELETE FROM "Model" WHERE "IdModel" IN (?, ?))"), {M1, M2});
  Db->Execute(QStringLiteral(R"(DELETE FROM "DeviceUnit")"));
  // The document is of kind N by now, so deleting it must lower Other's count but leave kind A at
  // 0, not at -1.
  Db->Execute(QStringLiteral(R"(DELETE FROM "Document")"));
  EXPECT_EQ(Counts(), (QList<int>{0, 0, 0, 0, 0, 0, 0}));
}

TEST_P(Schema_, NamesAndOrderValuesAreTheDatabases) {
  const int Tm = Add("Trademark", "ID", {"Name"}, {QStringLiteral("Kyocera")});
  const int Firm = Add("Client", "IdClient", {"ClntNameFull", "Trademark"},
                       {QStringLiteral("ООО «Киосера»"), Tm});
  const auto DisplayName = [&] {
    return Value(QStringLiteral(R"(SELECT "DisplayName" FROM "Client" WHERE "IdClient" = ?)"),
                 {Firm})
        .toString();
  };
  EXPECT_EQ(DisplayName(), QStringLiteral("ООО «Киосера» (Kyocera)"));
  // The client's row is not touched here. Its display name has to follow a change made in the
  // trademark's table.
  Db->Execute(QStringLiteral(R"(UPDATE "Trademark" SET "Name" = 'KYOCERA' WHERE "ID" = ?)"), {Tm});
  EXPECT_EQ(DisplayName(), QStringLiteral("ООО «Киосера» (KYOCERA)"));
  Db->Execute(QStringLiteral(R"(UPDATE "Client" SET "Trademark" = NULL WHERE "IdClient" = ?)"),
              {Firm});
  EXPECT_EQ(DisplayName(), QStringLiteral("ООО «Киосера»"));

  const int A = Department(QStringLiteral("А")), B = Department(QStringLiteral("Б"));
  const int W1 = Workplace(A, QStringLiteral("1")), W2 = Workplace(A, QStringLiteral("2")),
            W3 = Workplace(B, QStringLiteral("3"));
  const auto Order = [&](int W) {
    return Value(QStringLiteral(R"(SELECT "WrkpOrder" FROM "Workplace" WHERE "IdWorkplace" = ?)"),
                 {W})
        .toInt();
  };
  // Places are numbered within their department: the two in the first get 1 and 2, and the one in
  // the second starts again at 1.
  EXPECT_EQ(QList<int>({Order(W1), Order(W2), Order(W3)}), QList<int>({1, 2, 1}));
  // The target department already holds W3 with order 1, so W1 has to become 2. Keeping its old 1
  // would give two workplaces the same position.
  Db->Execute(
      QStringLiteral(R"(UPDATE "Workplace" SET "WrkpIdDepartment" = ? WHERE "IdWorkplace" = ?)"),
      {B, W1});
  EXPECT_EQ(Order(W1), 2) << "a workplace moved to another department goes to its end";
  // The order runs separately for each kind type. K3 is the third kind added but the second of
  // type D, so it gets 2, where one common numbering would give 3.
  const int K1 = Kind(QStringLiteral("Сканер"), "D"), K2 = Kind(QStringLiteral("Мышь"), "H"),
            K3 = Kind(QStringLiteral("Плоттер"), "D");
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "KindOrder" FROM "Kind" WHERE "IdKind" = ?)"), {K3}).toInt(),
      2);
  (void)K1;
  (void)K2;
  // Models are weighted in the order they are added to a kind, so the second one gets 2.
  const int M1 = Model(K2, QStringLiteral("B100")), M2 = Model(K2, QStringLiteral("M90"));
  (void)M1;
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "ModlWeight" FROM "Model" WHERE "IdModel" = ?)"), {M2})
                .toInt(),
            2);
  Db->Execute(QStringLiteral(R"(UPDATE "Model" SET "ModlParametersValue" = 'USB', "ModlNote" =
      'чёрная' WHERE "IdModel" = ?)"),
              {M2});
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "DisplayParameters" FROM "Model" WHERE "IdModel" = ?)"), {M2})
          .toString(),
      QStringLiteral("USB (чёрная)"));
}

TEST_P(Schema_, TextLimitsAndReferencesHoldOnBothEngines) {
  try {
    // Thirty-one letters are one over the limit. The check is on the program's own wording, which
    // has to be the same whichever engine refused the text.
    Add("Kind", "IdKind", {"KindType", "KindName"},
        {QStringLiteral("D"), QString(31, QChar(u'я'))});
    FAIL() << "stored a 31-letter kind name";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Текст")) &&
                E.Message().contains(QStringLiteral("длиннее")))
        << E.what();
  }
  // Exactly at the limit. Each of these letters takes two bytes in UTF-8, so the text is 60 bytes
  // long and passes only if the limit counts characters, not bytes.
  EXPECT_NO_THROW(Add("Kind", "IdKind", {"KindType", "KindName"},
                      {QStringLiteral("D"), QString(30, QChar(u'я'))}));
  try {
    // No department has been added in this test, so 999 refers to nothing and the foreign key must
    // refuse the row.
    Workplace(999, QStringLiteral("нигде"));
    FAIL() << "a workplace of a missing department";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Действие отклонено"))) << E.what();
  }
  const int K = Kind(QStringLiteral("Монитор"));
  // The model is what makes the kind one in use. Without it the deletion below would have nothing
  // to violate.
  Model(K, QStringLiteral("S24"));
  EXPECT_THROW(Db->Execute(QStringLiteral(R"(DELETE FROM "Kind" WHERE "IdKind" = ?)"), {K}),
               EDatabaseError)
      << "a kind in use stays";
}

TEST(SchemaFile, ANewerDatabaseInRollbackJournalModeIsNotTouched) {
  QTemporaryDir Dir;
  const QString File = Dir.filePath(QStringLiteral("newer.db"));
  {
    // This connection lives in a block of its own, so that it is gone before the file's bytes are
    // taken for comparison.
    TConnection C;
    C.SetDataSource(File);
    C.Open();
    Schema::Migrate(C);
    // SQLite records in the file itself whether it uses a write-ahead log. Leaving that mode here
    // means that a later switch back to it would change the file's bytes and show up in the
    // digest.
    C.Execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    C.Execute(QStringLiteral(R"(UPDATE "SchemaVersion" SET "Version" = ?)"),
              {Schema::LatestVersion() + 1});
  }
  auto Digest = [&] {
    QFile F(File);
    F.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha256);
  };
  // Taken before the second connection opens the file, so that a write by Open() is caught as well
  // as one by Migrate().
  const QByteArray Before = Digest();
  TConnection C;
  C.SetDataSource(File);
  C.Open();
  EXPECT_THROW(Schema::Migrate(C), EDatabaseError);
  // Closed before the second digest, so that nothing this connection wrote could still be waiting
  // outside the main file.
  C.Close();
  EXPECT_EQ(Digest(), Before) << "not even switched to another journal mode";
  EXPECT_FALSE(QFile::exists(File + QStringLiteral("-wal")));
}

TEST_P(Schema_, UsersMovingDevicesBetweenKindsInOppositeDirectionsBothSucceed) {
  // Each of two users moves a device of their own from one kind to the other
  // and back, at the same moments, as two people editing devices would.
  const int A = Kind(QStringLiteral("Принтер")), B = Kind(QStringLiteral("Сканер"));
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));
  const int First = Device(Place, A, QStringLiteral("первый")),
            Second = Device(Place, B, QStringLiteral("второй"));
  // An even number of rounds: in round 0 each device goes to the other kind, in round 1 it comes
  // back, and after round 299 both are where they began.
  constexpr int Pairs = 300;
  // Releases both threads together in each round, so that their updates overlap. Each move changes
  // the counts of the same two kinds, and transactions that lock two rows in opposite order can
  // deadlock.
  std::barrier Together(2);
  // Each thread appends only to its own list, and the lists are read after both joins, so no lock
  // is needed.
  QStringList Errors[2];
  auto User = [&](int Index, int Id, int From, int To) {
    // Opened inside the thread, because a Qt database connection may be used only from the thread
    // that created it.
    auto C = Database->OpenAnother();
    for (int I = 0; I < Pairs; ++I) {
      Together.arrive_and_wait();
      try {
        C->Execute(
            QStringLiteral(R"(UPDATE "DeviceUnit" SET "DevcIdKind" = ? WHERE "IdDevice" = ?)"),
            {I % 2 == 0 ? To : From, Id});
      } catch (const EDatabaseError& E) {
        // A database error is noted and the loop goes on. A thread that left early would keep the
        // other waiting at the barrier for ever.
        Errors[Index].append(E.Message());
      }
    }
  };
  std::thread One(User, 0, First, A, B), Two(User, 1, Second, B, A);
  One.join();
  Two.join();
  EXPECT_TRUE(Errors[0].isEmpty() && Errors[1].isEmpty())
      << (Errors[0] + Errors[1]).join(QLatin1Char('\n')).toStdString();
  const QString Uses = QStringLiteral(R"(SELECT "UsesDevice" FROM "Kind" WHERE "IdKind" = ?)");
  // There are two devices, so the counts of the two kinds must add up to 2. An update lost between
  // the threads would break the sum.
  EXPECT_EQ(Value(Uses, {A}).toInt() + Value(Uses, {B}).toInt(), 2) << "the counts stayed true";
}

// A user who may make tables but not add the search's extension is told what
// to ask the server's administrator for, instead of the server's English text.
TEST(SchemaServer, AMissingRightToAddTheSearchExtensionIsExplained) {
  if (!TTestDatabase::PostgresAvailable()) {
    // On the build server a skipped test would pass unnoticed, so a missing server is a failure
    // there.
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "CI=true but no PostgreSQL server";
    GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
  }
  // The process number keeps apart runs that use the same server at the same time. The database
  // and the role share the name.
  const QString Name = QStringLiteral("vx_noext_%1").arg(QCoreApplication::applicationPid());
  // Connected to another database than the one under test, since PostgreSQL cannot drop the
  // database a session is connected to.
  auto Server = TTestDatabase::PostgresConnection(QStringLiteral("postgres"));
  Server->Open();
  Server->Execute(QStringLiteral(R"(CREATE DATABASE "%1")").arg(Name));
  Server->Execute(QStringLiteral(R"(CREATE ROLE "%1" NOLOGIN)").arg(Name));
  {
    auto C = TTestDatabase::PostgresConnection(Name);
    C->Open();
    // Lets the role make tables, so that the extension is what the migration stumbles on. It must
    // come before SET ROLE, after which the session has only the role's rights.
    C->Execute(QStringLiteral(R"(GRANT CREATE ON SCHEMA public TO "%1")").arg(Name));
    C->Execute(QStringLiteral(R"(SET ROLE "%1")").arg(Name));
    try {
      Schema::Migrate(*C);
      // Not FAIL(), which would return at once and leave the database and the role on the server.
      ADD_FAILURE() << "the extension was added without the right";
    } catch (const EDatabaseError& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("CREATE EXTENSION pg_trgm"))) << E.what();
    }
  }
  Server->Execute(QStringLiteral(R"(DROP DATABASE "%1" WITH (FORCE))").arg(Name));
  // Dropped after the database, because PostgreSQL refuses to drop a role while a grant to it
  // remains, and the grant goes with the database.
  Server->Execute(QStringLiteral(R"(DROP ROLE "%1")").arg(Name));
}

// Version 11 on a register of version 10 that holds a program: the row
// whole, and the program kept where it is written and read in pieces.
TEST_P(Schema_, StoredProgramsSurviveVersion11) {
  // A second database is needed because the fixture's is already past version 10.
  TTestDatabase Old(GetParam());
  TConnection& C = *Old.Connection();
  Schema::Migrate(C, 10);
  ASSERT_EQ(Schema::Version(C), 10);
  // 3,145,733 bytes in all. The run of one letter would compress to almost nothing, which the size
  // check below relies on. The tail starts with a zero byte, so its length is given explicitly,
  // and text handling that stops at zero would lose it.
  const QByteArray Program = QByteArray(3 << 20, 'p') + QByteArray("\0\x01end", 5);
  C.Execute(QStringLiteral(R"(INSERT INTO "VXProgramm" ("Version", "Programm", "Change",
      "Signature") VALUES ('1.0.00000001', ?, 'заметки', ?))"),
            {Program, QByteArray("signature")});
  Schema::Migrate(C);
  EXPECT_EQ(Schema::Version(C), Schema::LatestVersion());
  QSqlQuery Q = C.Execute(QStringLiteral(
      R"(SELECT "ID", "Version", "Programm", "Change", "Signature" FROM "VXProgramm")"));
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(1).toString(), QStringLiteral("1.0.00000001"));
  EXPECT_EQ(Q.value(2).toByteArray(), Program);
  EXPECT_EQ(Q.value(3).toString(), QStringLiteral("заметки"));
  EXPECT_EQ(Q.value(4).toByteArray(), QByteArray("signature"));
  QByteArray Read;
  // Gathers the pieces in the order they come and compares the whole, so a missing, repeated or
  // misplaced piece shows.
  EXPECT_TRUE(C.BackEnd().ReadBlob(C, QStringLiteral("VXProgramm"), QStringLiteral("Programm"),
                                   QStringLiteral("ID"), Q.value(0).toLongLong(),
                                   [&](const char* D, qsizetype N) { Read.append(D, N); }));
  EXPECT_EQ(Read, Program);
  if (GetParam() == engPostgreSQL) {
    // The storage letter e means kept outside the row and uncompressed. It governs only values
    // written after it is set, so the stored size is checked too: a value still compressed would
    // be far smaller than the program.
    QSqlQuery S = C.Execute(QStringLiteral(R"(SELECT attstorage, pg_column_size(v."Programm")
        FROM pg_attribute, "VXProgramm" v WHERE attrelid = '"VXProgramm"'::regclass
        AND attname = 'Programm')"));
    ASSERT_TRUE(S.next());
    EXPECT_EQ(S.value(0).toString(), QStringLiteral("e")) << "kept uncompressed";
    EXPECT_GE(S.value(1).toLongLong(), Program.size()) << "stored anew so";
  } else {
    const QList<TColumnInfo> Columns = C.BackEnd().Columns(C, QStringLiteral("VXProgramm"));
    ASSERT_FALSE(Columns.isEmpty());
    // SQLite lays a row out in column order, so with the large value last the other columns are
    // read without passing through its overflow pages.
    EXPECT_EQ(Columns.last().Name, QStringLiteral("Programm")) << "the row's last column";
  }
  // A new row still gets a key of its own.
  C.Execute(QStringLiteral(R"(INSERT INTO "VXProgramm" ("Version") VALUES ('update'))"));
  // COUNT(DISTINCT) leaves out NULLs, so 2 means that both rows have a key and that the keys
  // differ.
  QSqlQuery Keys = C.Execute(QStringLiteral(R"(SELECT COUNT(DISTINCT "ID") FROM "VXProgramm")"));
  ASSERT_TRUE(Keys.next());
  EXPECT_EQ(Keys.value(0).toInt(), 2);
}
