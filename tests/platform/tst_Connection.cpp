// Opening a database that is there but cannot be used: the file or the
// server's set-up is refused with a message that says why, and nothing in
// the database is changed.
#include "Exceptions.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Hashes the whole content, so one changed byte gives another result. A file that cannot be opened
// gives an empty array.
QByteArray Digest(const QString& FileName) {
  QFile F(FileName);
  if (!F.open(QIODevice::ReadOnly)) return QByteArray();
  return QCryptographicHash::hash(F.readAll(), QCryptographicHash::Sha256);
}

// Opens the SQLite file and returns the refusal's message, or an empty text.
QString Refusal(const QString& FileName) {
  TConnection C;
  C.SetEngine(engSQLite);
  C.SetDataSource(FileName);
  // Only a refusal is turned into text; another exception passes through and fails the test. The
  // connection is local, so it no longer holds the file when the caller looks at it.
  try {
    C.Open();
  } catch (const EDatabaseRefused& E) {
    return E.Message();
  }
  return QString();
}

} // namespace

TEST(SQLiteFile, EmptyOrDamagedFilesAreRefusedAndLeftAsTheyAre) {
  QTemporaryDir Dir;
  const QString Empty = Dir.filePath(QStringLiteral("empty.db"));
  // The temporary object creates a file of zero length and closes it at the end of the statement.
  QFile(Empty).open(QIODevice::WriteOnly);
  EXPECT_TRUE(Refusal(Empty).contains(QStringLiteral("пуст"))) << "a lost database, not a new one";
  EXPECT_EQ(QFileInfo(Empty).size(), 0);

  // A database of many pages, then garbage over pages in its middle.
  const QString Damaged = Dir.filePath(QStringLiteral("damaged.db"));
  {
    TConnection C;
    C.SetEngine(engSQLite);
    C.SetDataSource(Damaged);
    C.Open();
    C.Execute(QStringLiteral(R"(CREATE TABLE "T" ("ID" INTEGER PRIMARY KEY, "Name" TEXT))"));
    C.Execute(QStringLiteral(R"(CREATE INDEX "TName" ON "T" ("Name"))"));
    // A single transaction spares 3000 separate commits.
    C.BeginTrans();
    for (int I = 0; I < 3000; ++I)
      C.Execute(QStringLiteral(R"(INSERT INTO "T" ("Name") VALUES (?))"),
                {QStringLiteral("запись номер %1").arg(I)});
    C.CommitTrans();
  }
  {
    QFile F(Damaged);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    // Guarantees that the pages overwritten below exist, with more of the file after them.
    ASSERT_GT(F.size(), 4096 * 40);
    // Bytes 49152 to 65535 are overwritten. The header at the start stays whole, so the file still
    // looks like a database and the damage has to be found further in.
    for (int Page = 12; Page < 16; ++Page) {
      F.seek(qint64(Page) * 4096);
      F.write(QByteArray(4096, '\x5A'));
    }
  }
  const QByteArray Before = Digest(Damaged);
  const QString Message = Refusal(Damaged);
  EXPECT_TRUE(Message.contains(QStringLiteral("повреждён"))) << Message.toStdString();
  EXPECT_EQ(Digest(Damaged), Before) << "the file is left as it was";
}

TEST(PostgresDatabase, OneThatCannotFoldCyrillicIsRefused) {
  if (!TTestDatabase::PostgresAvailable()) {
    // On the build server a missing PostgreSQL is a failure, since a skipped test could go
    // unnoticed there.
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "CI=true but no PostgreSQL server";
    GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
  }
  // The process id keeps runs going on at the same time from sharing a database.
  const QString Name = QStringLiteral("vx_c_locale_%1").arg(QCoreApplication::applicationPid());
  auto Server = TTestDatabase::PostgresConnection(QStringLiteral("postgres"));
  Server->Open();
  // PostgreSQL accepts a different locale only when copying template0. Under C, case folding
  // covers the ASCII letters alone.
  Server->Execute(QStringLiteral(R"(CREATE DATABASE "%1" TEMPLATE template0 ENCODING 'UTF8'
      LC_COLLATE 'C' LC_CTYPE 'C')")
                      .arg(Name));
  auto C = TTestDatabase::PostgresConnection(Name);
  try {
    C->Open();
    ADD_FAILURE() << "a database that cannot fold Cyrillic was opened";
  } catch (const EDatabaseRefused& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("русские буквы"))) << E.what();
  }
  EXPECT_FALSE(C->Connected());
  // Dropped through the other connection, because a database cannot be dropped from within; FORCE
  // ends sessions still attached to it.
  Server->Execute(QStringLiteral(R"(DROP DATABASE "%1" WITH (FORCE))").arg(Name));
}
