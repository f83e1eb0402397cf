// The history of changes kept by the database: an entry per change with its
// lines, nothing for a rolled-back change or a count the database keeps,
// passwords without values, the journal's filters and pages, the rights of
// ordinary logins, writers side by side, and the purge.
#include "Exceptions.h"
#include "History.h"
#include "ServerFixture.h"
#include "ServerProcs.h"
#include "Transaction.h"

#include <QDateTime>
#include <barrier>
#include <thread>

namespace {

// Reads the history by two routes: through the procedures, as the program shows it, and by
// counting rows of "ChangeLog" directly. Tests compare both, so an entry that is written but not
// shown, or the reverse, is noticed.
class History_ : public TServerTest {
protected:
  // One changed field, not one entry: an entry that changed three fields gives three of these,
  // with the same Action.
  struct TRow {
    QString Action, Field, Old, New;
  };
  // An object's history as the editors show it, newest first.
  QList<TRow> Of(const char* Table, const QVariant& Key) {
    // The key travels as text whatever its type, so an integer key is passed here as its decimal
    // digits.
    auto P = Open("ObjectHistory", {QString::fromLatin1(Table), Key.toString()});
    QList<TRow> R;
    for (P->First(); !P->Eof(); P->Next())
      R.append({P->FieldByName(QStringLiteral("Action"))->AsString(),
                P->FieldByName(QStringLiteral("Field"))->AsString(),
                P->FieldByName(QStringLiteral("Old"))->AsString(),
                P->FieldByName(QStringLiteral("New"))->AsString()});
    return R;
  }
  // Where is pasted into the statement as it stands, so it must be a complete SQL condition;
  // values belong in Binds, one for each question mark. Without arguments it counts the whole log.
  int Entries(const QString& Where = QStringLiteral("1 = 1"), const QVariantList& Binds = {}) {
    return Value(QStringLiteral(R"(SELECT COUNT(*) FROM "ChangeLog" WHERE )") + Where, Binds)
        .toInt();
  }
  // The journal's objects, newest first.
  QStringList Journal(const TArgs& Args) {
    // The arguments are positional: start, end, person, kind, text, then two for the page. A null
    // one sets no limit, so seven nulls read the whole journal.
    QStringList R;
    for (const QVariant& V : Column("ChangeJournal", Args, "ChgObject"))
      R.append(V.toString());
    return R;
  }
};
VX_INSTANTIATE_ENGINES(History_);

// Needs no database, so it is a plain TEST that runs once, apart from the engines.
TEST(HistoryLines, UnpackedAsPacked) {
  const QChar L = History::LineEnd, P = History::PartEnd;
  using TParts = QList<QStringList>;
  // The cases fix what the unpacker tolerates: a last line without its LineEnd still counts,
  // absent parts come out empty, a fourth part is dropped, and empty lines give nothing, so two
  // LineEnds in a row unpack to an empty list. A null QString equals an empty one, so {} in the
  // expected lists covers both.
  const std::pair<QString, TParts> Cases[] = {
      {QStringLiteral("Имя") + P + QStringLiteral("был") + P + QStringLiteral("стал") + L,
       {{QStringLiteral("Имя"), QStringLiteral("был"), QStringLiteral("стал")}}},
      {QStringLiteral("Имя") + P + P + QStringLiteral("стал") + L + QStringLiteral("Код") + P +
           QStringLiteral("1") + P + QStringLiteral("2"),
       {{QStringLiteral("Имя"), {}, QStringLiteral("стал")},
        {QStringLiteral("Код"), QStringLiteral("1"), QStringLiteral("2")}}},
      {QStringLiteral("Имя"), {{QStringLiteral("Имя"), {}, {}}}},
      {QStringLiteral("Имя") + P + QStringLiteral("был"),
       {{QStringLiteral("Имя"), QStringLiteral("был"), {}}}},
      {QStringLiteral("Имя") + P + QStringLiteral("1") + P + QStringLiteral("2") + P +
           QStringLiteral("лишнее"),
       {{QStringLiteral("Имя"), QStringLiteral("1"), QStringLiteral("2")}}},
      {QString(L) + L, {}},
      {QString(), {}},
  };
  for (const auto& [Packed, Expected] : Cases) {
    TParts Got;
    for (const History::TLine& Line : History::UnpackLines(Packed))
      Got.append({Line.Field, Line.Old, Line.New});
    EXPECT_EQ(Got, Expected) << Packed.toStdString();
  }
}

// One device is added, changed in three fields, updated to its own name and deleted. Its history
// must then hold three entries, which the editors' view spreads over 4 + 3 + 6 = 13 lines.
TEST_P(History_, AChangeIsOneEntryWithALinePerChangedFieldUnderTheObjectsNameOfTheTime) {
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Place =
      Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Главный бухгалтер"));
  const int Device = this->Device(Place, Pc, QStringLiteral("HP ProDesk"));
  Db->Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "DevcName" = ?, "DevcNumber" = ?,
      "PreventionNeed" = ? WHERE "IdDevice" = ?)"),
              {QStringLiteral("HP EliteDesk"), QStringLiteral("10407"), true, Device});
  // An update that sets a field to the value it already has touches the row but changes nothing,
  // so it must leave no entry.
  Db->Execute(
      QStringLiteral(R"(UPDATE "DeviceUnit" SET "DevcName" = "DevcName" WHERE "IdDevice" = ?)"),
      {Device});
  Db->Execute(QStringLiteral(R"(DELETE FROM "DeviceUnit" WHERE "IdDevice" = ?)"), {Device});

  EXPECT_EQ(Entries(QStringLiteral(R"("ChgTable" = 'DeviceUnit')")), 3)
      << "added, changed once (the second update changed nothing), deleted";
  // The name recorded with the update is the one after it, HP EliteDesk, led by the department and
  // the workplace. It has to be stored in the entry itself, as the device is already deleted when
  // this reads it.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "ChgObject" FROM "ChangeLog" WHERE "ChgAction" = 'U'
      AND "ChgTable" = 'DeviceUnit')"))
                .toString(),
            QStringLiteral("Бухгалтерия › Главный бухгалтер › ПК HP EliteDesk"));
  // No table is named because the device's update is the one update entry expected in the whole
  // log; an entry for a count kept by the database would make this query ambiguous.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "ChgUser" FROM "ChangeLog" WHERE "ChgAction" = 'U')"))
                .toString(),
            Db->UserName());
  const QList<TRow> Rows = Of("DeviceUnit", Device);
  // Each line is flattened to "Action:Field:Old>New", so one comparison checks the order, the
  // texts and that no extra line slipped in. An addition has nothing before the ">" and a deletion
  // nothing after it.
  QStringList Seen;
  for (const TRow& R : Rows)
    Seen << R.Action + u':' + R.Field + u':' + R.Old + u'>' + R.New;
  EXPECT_EQ(Seen, QStringList({
                      // Deleted: what it held.
                      QStringLiteral("Удалено:Рабочее место:Бухгалтерия › Главный бухгалтер>"),
                      QStringLiteral("Удалено:Тип:Системный блок>"),
                      QStringLiteral("Удалено:Наименование:HP EliteDesk>"),
                      QStringLiteral("Удалено:Номер:10407>"),
                      QStringLiteral("Удалено:Используется:1>"),
                      QStringLiteral("Удалено:Нужна профилактика:да>"),
                      // Changed: three fields, one entry.
                      QStringLiteral("Изменено:Наименование:HP ProDesk>HP EliteDesk"),
                      QStringLiteral("Изменено:Номер:>10407"),
                      QStringLiteral("Изменено:Нужна профилактика:нет>да"),
                      // Added.
                      QStringLiteral("Добавлено:Рабочее место:>Бухгалтерия › Главный бухгалтер"),
                      QStringLiteral("Добавлено:Тип:>Системный блок"),
                      QStringLiteral("Добавлено:Наименование:>HP ProDesk"),
                      QStringLiteral("Добавлено:Используется:>1"),
                  }))
      << Seen.join(QLatin1Char('\n')).toStdString();
}

TEST_P(History_, NothingIsWrittenForARolledBackChangeOrACountTheDatabaseKeeps) {
  const int Printer = Kind(QStringLiteral("Принтер"));
  // Counted after the kind was added, so its insert is already inside this number and the checks
  // below see the update alone.
  const int Before = Entries();
  {
    // Commit is not called on purpose: leaving the block undoes the update, and the entry has to
    // go with it. An entry written over another connection or after the commit would fail one of
    // the two counts.
    TTransaction T(*Db);
    Db->Execute(QStringLiteral(R"(UPDATE "Kind" SET "KindName" = 'Сканер' WHERE "IdKind" = ?)"),
                {Printer});
    EXPECT_EQ(Entries(), Before + 1) << "written in the change's own transaction";
  } // rolled back
  EXPECT_EQ(Entries(), Before);
  // A model of the kind changes the kind's count of models, not what a
  // person set: the kind gets no entry.
  Model(Printer, QStringLiteral("LaserJet"));
  // This counts the kind's entries over the whole test. The rolled-back rename left none, and
  // adding the model must not add one, so the insert remains.
  EXPECT_EQ(Entries(QStringLiteral(R"("ChgTable" = 'Kind')")), 1) << "its insert alone";
  EXPECT_EQ(Entries(QStringLiteral(R"("ChgTable" = 'Model')")), 1);
}

TEST_P(History_, PasswordsAreRecordedAsSetOrChangedNeverWithAValue) {
  const int Card = Add("User", "ID", {"Login", "Name", "Pass", "MailPass"},
                       {QStringLiteral("ivanov"), QStringLiteral("Иванов Иван"),
                        QStringLiteral("Secret-1"), QStringLiteral("Mail-1")});
  // One password is replaced and the other cleared in a single update. Both must read as changed,
  // so clearing is not told apart from replacing.
  Db->Execute(QStringLiteral(R"(UPDATE "User" SET "Pass" = 'Secret-2', "MailPass" = NULL
      WHERE "ID" = ?)"),
              {Card});
  Db->Execute(QStringLiteral(R"(DELETE FROM "User" WHERE "ID" = ?)"), {Card});
  // Looks into the packed lines as stored, not as shown, so a value that the editors' view merely
  // hid would still be found. The hyphen in the second pattern keeps it from matching a bare
  // column name such as MailPass.
  EXPECT_EQ(Entries(QStringLiteral(R"("ChgLines" LIKE '%Secret%' OR "ChgLines" LIKE '%Mail-%')")),
            0);
  QStringList Passwords;
  for (const TRow& R : Of("User", Card))
    if (R.Field.startsWith(QStringLiteral("Пароль")))
      Passwords << R.Action + u':' + R.Field + u':' + R.Old + u'>' + R.New;
  // The deletion lists one password, not two: the mail password was already NULL by then, and a
  // field that held nothing gets no line.
  EXPECT_EQ(Passwords, QStringList({QStringLiteral("Удалено:Пароль:>удалён"),
                                    QStringLiteral("Изменено:Пароль:>изменён"),
                                    QStringLiteral("Изменено:Пароль почты:>изменён"),
                                    QStringLiteral("Добавлено:Пароль:>задан"),
                                    QStringLiteral("Добавлено:Пароль почты:>задан")}))
      << Passwords.join(QLatin1Char('\n')).toStdString();
}

TEST_P(History_, TheJournalFiltersByPeriodPersonKindAndTextAndReadsByPages) {
  const int Sales = Department(QStringLiteral("Отдел продаж"));
  Workplace(Sales, QStringLiteral("Ёлкин"));
  Workplace(Sales, QStringLiteral("Петров"));
  Kind(QStringLiteral("Монитор"));
  // An invalid QVariant stands for a null argument, which means the filter is not applied; an
  // empty result therefore comes from a filter that was given.
  const QVariant None;
  // Taken after the four objects were added. The period cases stay a whole day away from it on
  // either side, so small differences between the clocks of the test and the server cannot change
  // the outcome.
  const QDateTime Now = QDateTime::currentDateTime();
  // Newest first, every kind.
  EXPECT_EQ(Journal({None, None, None, None, None, None, None}),
            QStringList({QStringLiteral("Монитор"), QStringLiteral("Отдел продаж › Петров"),
                         QStringLiteral("Отдел продаж › Ёлкин"), QStringLiteral("Отдел продаж")}));
  // Text is sought inside the object's full name, across the separator too, ignoring case and the
  // difference between "е" and "ё": "елкин" finds "Ёлкин". A percent sign is an ordinary
  // character, so "100%" finds nothing here. The person also matches in another case. In the last
  // case the page arguments 1 and 2 pass over the newest of the four entries and give the next
  // two.
  struct TCase {
    TArgs Args;
    QStringList Objects;
  } Cases[] = {
      {{None, None, None, QStringLiteral("Рабочее место"), None, None, None},
       {QStringLiteral("Отдел продаж › Петров"), QStringLiteral("Отдел продаж › Ёлкин")}},
      {{None, None, None, None, QStringLiteral("елкин"), None, None},
       {QStringLiteral("Отдел продаж › Ёлкин")}},
      {{None, None, None, None, QStringLiteral("ПРОДАЖ › ё"), None, None},
       {QStringLiteral("Отдел продаж › Ёлкин")}},
      {{None, None, None, None, QStringLiteral("100%"), None, None}, {}},
      {{None, None, Db->UserName().toUpper(), QStringLiteral("Тип"), None, None, None},
       {QStringLiteral("Монитор")}},
      {{None, None, QStringLiteral("кто-то другой"), None, None, None, None}, {}},
      {{QVariant(Now.addDays(-1)), QVariant(Now.addDays(1)), None, QStringLiteral("Подразделение"),
        None, None, None},
       {QStringLiteral("Отдел продаж")}},
      {{QVariant(Now.addDays(1)), None, None, None, None, None, None}, {}},
      {{None, QVariant(Now.addDays(-1)), None, None, None, None, None}, {}},
      {{None, None, None, None, None, 1, 2},
       {QStringLiteral("Отдел продаж › Петров"), QStringLiteral("Отдел продаж › Ёлкин")}},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(Journal(C.Args), C.Objects) << C.Objects.join(QLatin1Char(',')).toStdString();
  auto P = Open("ChangeJournal", {None, None, None, QStringLiteral("Рабочее место"),
                                  QStringLiteral("Петров"), None, None});
  // The journal folds an entry's lines into one text, and for an addition it gives just the new
  // values. The filters leave a single entry, so the row the data set stands on after opening is
  // the one wanted.
  EXPECT_EQ(P->FieldByName(QStringLiteral("Changes"))->AsString(),
            QStringLiteral("Подразделение: Отдел продаж; Наименование: Петров"));
  EXPECT_EQ(P->FieldByName(QStringLiteral("Action"))->AsString(), QStringLiteral("Добавлено"));
}

TEST_P(History_, FourWritersOfTheSameObjectsLoseNoEntryAndNeverDeadlock) {
  const int Kind = this->Kind(QStringLiteral("Принтер"));
  const int Place = Workplace(Department(QStringLiteral("Склад")), QStringLiteral("Кладовщик"));
  const int Devices[] = {Device(Place, Kind, QStringLiteral("A")),
                         Device(Place, Kind, QStringLiteral("B")),
                         Device(Place, Kind, QStringLiteral("C"))};
  const int Before = Entries();
  constexpr int Writers = 4, Steps = 40;
  // Makes the four writers start each step together, so that their transactions really overlap;
  // left to run freely they could pass one another without meeting on a lock.
  std::barrier Together(Writers);
  // A slot per writer, so the threads need no lock to report errors. The slots are read after the
  // joins.
  QStringList Errors[Writers];
  auto Writer = [&](int Index) {
    // Opened inside the thread because a Qt database connection may be used only from the thread
    // that created it.
    auto C = Database->OpenAnother();
    for (int I = 0; I < Steps; ++I) {
      // Stands outside the try block, so a writer whose step failed still arrives at the next one.
      // If it stayed away, the others would wait for it forever.
      Together.arrive_and_wait();
      try {
        // If a statement throws before Commit, the transaction is rolled back with its entries, so
        // a failed step shows both as an error and as a shortfall in the final count.
        TTransaction T(*C);
        // Every writer changes two of the same devices and the workplace
        // they stand at (in the order of their keys, as the program does),
        // each with its history entry.
        const int Pair[] = {Devices[Index % 2], Devices[Index % 2 + 1]};
        // Writers 0 and 2 take devices A and B, writers 1 and 3 take B and C, so all four compete
        // for B. The new name carries the writer and the step, "w2-7" for instance, and thus
        // differs from what the row held; an unchanged name would write no entry and spoil the
        // count.
        for (int Id : Pair)
          C->Execute(
              QStringLiteral(R"(UPDATE "DeviceUnit" SET "DevcName" = ? WHERE "IdDevice" = ?)"),
              {QStringLiteral("w%1-%2").arg(Index).arg(I), Id});
        C->Execute(QStringLiteral(R"(UPDATE "Workplace" SET "Phone" = ? WHERE "IdWorkplace" = ?)"),
                   {QStringLiteral("%1-%2").arg(Index).arg(I), Place});
        T.Commit();
      } catch (const EDatabaseError& E) {
        Errors[Index].append(E.Message());
      }
    }
  };
  std::vector<std::thread> Threads;
  for (int I = 0; I < Writers; ++I)
    Threads.emplace_back(Writer, I);
  // The threads use this function's locals by reference, so they must end before the results are
  // read and before the function returns.
  for (std::thread& T : Threads)
    T.join();
  QStringList All;
  for (const QStringList& E : Errors)
    All += E;
  EXPECT_TRUE(All.isEmpty()) << All.join(QLatin1Char('\n')).toStdString();
  // Two devices and one workplace per step make 4 × 40 × 3 = 480 entries. A deadlock victim or a
  // lost entry would make the number smaller.
  EXPECT_EQ(Entries() - Before, Writers * Steps * 3) << "an entry for every change";
}

// Hostile filter texts are only texts: wildcards, quotes and escapes match
// themselves, an unknown kind or person matches nothing, and nothing breaks.
TEST_P(History_, TheJournalsFiltersTakeHostileTextLiterally) {
  // One name for each special character, and one plain name as a control. If "%" or "_" worked as
  // a wildcard, the search would return more than the single name expected.
  for (const char* Name : {"100% план", "a_b", "C:\\путь", "O'Brien", "Обычный"})
    Department(QString::fromUtf8(Name));
  const QVariant None;
  const struct {
    TArgs Args;
    QStringList Objects;
  } Cases[] = {
      {{None, None, None, None, QStringLiteral("%"), None, None}, {QStringLiteral("100% план")}},
      {{None, None, None, None, QStringLiteral("_"), None, None}, {QStringLiteral("a_b")}},
      {{None, None, None, None, QStringLiteral("\\"), None, None}, {QStringLiteral("C:\\путь")}},
      {{None, None, None, None, QStringLiteral("'"), None, None}, {QStringLiteral("O'Brien")}},
      {{None, None, None, None, QStringLiteral("' OR '1'='1"), None, None}, {}},
      {{None, None, None, QStringLiteral("Тип'); DROP TABLE \"ChangeLog\"; --"), None, None, None},
       {}},
      {{None, None, QStringLiteral("x' OR 'a'='a"), None, None, None, None}, {}},
      {{None, None, None, None, QString(300, QLatin1Char('%')), None, None}, {}},
  };
  int Case = 0;
  for (const auto& C : Cases)
    EXPECT_EQ(Journal(C.Args), C.Objects) << "case " << Case++;
  // Five departments, five entries: none of the searches removed or added anything, and the table
  // is still there to be counted.
  EXPECT_EQ(Entries(), 5) << "the history is whole";
}

TEST_P(History_, ThePurgeRemovesOnlyEntriesOlderThanTheRetention) {
  Department(QStringLiteral("Старый"));
  Department(QStringLiteral("Новый"));
  // Entries are stamped when they are written, so an old one has to be made by moving its time
  // back. 91 days puts it just beyond the 90 kept below, while the other entry stays at today.
  Db->Execute(
      QStringLiteral(R"(UPDATE "ChangeLog" SET "ChgTime" = ? WHERE "ChgObject" = 'Старый')"),
      {QDateTime::currentDateTime().addDays(-91)});
  // The procedure reports the number removed through its @Count parameter, which Call hands back
  // by name. Exactly one is expected: the aged entry.
  EXPECT_EQ(Call("PurgeHistory", {90}).value(QStringLiteral("@Count")).toInt(), 1);
  EXPECT_EQ(
      Journal({QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}),
      QStringList{QStringLiteral("Новый")});
  // A retention of zero days would reach entries made today, so the procedure must refuse it with
  // an error instead of purging.
  EXPECT_THROW(Call("PurgeHistory", {0}), EDatabaseError) << "at least a day";
}

// An ordinary login given every right on every table still cannot write,
// change or remove the history; its changes are recorded under its name.
TEST(HistoryRights, AnOrdinaryLoginReadsTheHistoryButCannotChangeIt) {
  // Without a server the test is skipped on a developer's machine but fails under CI, where a skip
  // could go unnoticed.
  if (!TTestDatabase::PostgresAvailable()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "CI=true but no PostgreSQL server";
    GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
  }
  TTestDatabase Database(engPostgreSQL, &RegisterTemplate());
  TConnection& Db = *Database.Connection();
  // Must come after the database is made, since the grant covers the tables that exist at that
  // moment. Being declared later it is also destroyed earlier, while the connection it needs to
  // drop the role is still open.
  const TGrantedRole Role(Db, QStringLiteral("vx_staff"));
  const QString& Staff = Role.Name();
  TRegisterBuilder Register(Db);
  const int Department = Register.Department(QStringLiteral("Склад"));
  // From here the statements are checked against the role's rights, though the session still
  // belongs to the login that connected. The department above was added before the switch.
  Db.Execute(QStringLiteral(R"(SET ROLE "%1")").arg(Staff));
  Db.Execute(QStringLiteral(R"(UPDATE "Department" SET "DprtName" = 'Склад №2'
      WHERE "IdDepartment" = ?)"),
             {Department});
  QSqlQuery Read = Db.Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "ChangeLog")"));
  ASSERT_TRUE(Read.next());
  // The insert made before the switch and the update made under the role.
  EXPECT_EQ(Read.value(0).toInt(), 2) << "its change recorded, and the history readable";
  // The role was granted these rights on the table, so a refusal must come from the database's own
  // protection of the history. All four ways to alter it are tried, TRUNCATE included, as it
  // empties a table without deleting row by row.
  for (const char* Statement :
       {R"(UPDATE "ChangeLog" SET "ChgUser" = 'никто')", R"(DELETE FROM "ChangeLog")",
        R"(TRUNCATE "ChangeLog")",
        R"(INSERT INTO "ChangeLog" ("ChgTime", "ChgKind", "ChgTable", "ChgKey", "ChgAction")
           VALUES (LOCALTIMESTAMP, 'Тип', 'Kind', '1', 'D'))"}) {
    EXPECT_THROW(Db.Execute(QString::fromUtf8(Statement)), EDatabaseError) << Statement;
  }
  // Its deletes are kept and it may put them back, but the kept rows
  // themselves it can neither change nor remove.
  const int Spare = Register.Department(QStringLiteral("Архив"));
  Db.Execute(QStringLiteral(R"(DELETE FROM "Department" WHERE "IdDepartment" = ?)"), {Spare});
  // Nothing else was deleted in this database, so the first row is the department's. Its key is
  // used further down to restore it.
  QSqlQuery Kept = Db.Execute(QStringLiteral(R"(SELECT "IdTrash", "TrsUser" FROM "Trash")"));
  ASSERT_TRUE(Kept.next());
  QSqlQuery Login = Db.Execute(QStringLiteral("SELECT session_user"));
  ASSERT_TRUE(Login.next());
  // SET ROLE changes current_user but not session_user, so switching roles does not hide which
  // login made the deletion.
  EXPECT_EQ(Kept.value(1).toString(), Login.value(0).toString()) << "the login, whatever its role";
  for (const char* Statement :
       {R"(UPDATE "Trash" SET "TrsUser" = 'никто')", R"(DELETE FROM "Trash")",
        R"(TRUNCATE "Trash")",
        R"(INSERT INTO "Trash" ("TrsTime", "TrsKind", "TrsTable", "TrsKey", "TrsRow")
           VALUES (LOCALTIMESTAMP, 'Тип', 'Kind', '1', '{}'))"}) {
    EXPECT_THROW(Db.Execute(QString::fromUtf8(Statement)), EDatabaseError) << Statement;
  }
  // This test does without the TServerTest fixture, so it registers the procedures itself before
  // calling one by name.
  RegisterServerProcedures();
  TDataSet Restore;
  Restore.SetConnection(&Db);
  Restore.SetCommandType(cmdStoredProc);
  Restore.SetCommandText(QStringLiteral("RestoreDeleted;1"));
  // Set by name, so it does not depend on the parameter's position. The procedure runs while the
  // role is still in force, which shows that a login refused direct writes to "Trash" can
  // nevertheless restore from it.
  Restore.Parameters().ParamByName(QStringLiteral("@ID")).SetValue(Kept.value(0));
  Restore.ExecProc();
  // Looked up by the old key: the row must return under the same number, or whatever referred to
  // it would no longer match.
  QSqlQuery Back = Db.Execute(
      QStringLiteral(R"(SELECT "DprtName" FROM "Department" WHERE "IdDepartment" = ?)"), {Spare});
  ASSERT_TRUE(Back.next());
  EXPECT_EQ(Back.value(0).toString(), QStringLiteral("Архив"));
  Db.Execute(QStringLiteral("RESET ROLE"));
  QSqlQuery After = Db.Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "ChangeLog")"));
  ASSERT_TRUE(After.next());
  // The two entries counted before plus three for the second department. The refused statements
  // must have added or removed none.
  EXPECT_EQ(After.value(0).toInt(), 5) << "and a department added, deleted and put back";
}

} // namespace
