// Editing and posting on both engines: states and events, INSERT with the
// key read back, UPDATE of the changed columns only, another user's change
// detected, refusals that leave the table as it was.
#include "DataSource.h"
#include "Exceptions.h"
#include "ItemTable.h"

#include <QSignalSpy>
#include <tuple>

namespace {

// Gives the editing tests a data set that can post, plus two ways to look past it at the table
// itself. A test typically opens a record with ItemById, edits and posts it, then compares what
// the data set shows with what Stored and Count read by separate statements. Where a second user
// is needed, the test opens another connection and changes the same row between the load and the
// Post. Tests that expect a refusal also check that the table is unchanged or that the typed input
// is kept.
class DataSetEdit : public TItemTest {
protected:
  // Post needs the table and key named by SetUpdateTable to know where to write. An Id of -1
  // matches no row, which gives the insert tests an open but empty set with the table's fields.
  std::unique_ptr<TDataSet> ItemById(TConnection* C, int Id) {
    auto Q = MakeQuery(C, QStringLiteral(R"(SELECT * FROM "Item" WHERE "ID" = :ID)"));
    Q->SetUpdateTable(QStringLiteral("Item"), QStringLiteral("ID"));
    Q->Parameters()[0].SetValue(Id);
    Q->Open();
    return Q;
  }
  // Reads straight from the table, so a stale value in a data set cannot hide a wrong one in the
  // database. An invalid QVariant means that the row is gone. The column name goes into the text
  // because identifiers cannot be bound as parameters; the ID is bound.
  QVariant Stored(const QString& Column, int Id) {
    QSqlQuery Q =
        Db->Execute(QStringLiteral(R"(SELECT "%1" FROM "Item" WHERE "ID" = ?)").arg(Column), {Id});
    return Q.next() ? Q.value(0) : QVariant();
  }
  int Count() {
    QSqlQuery Q = Db->Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "Item")"));
    // A QSqlQuery starts before its first row, so next() has to run before the value can be read.
    Q.next();
    return Q.value(0).toInt();
  }
};

} // namespace

VX_INSTANTIATE_ENGINES(DataSetEdit);

TEST_P(DataSetEdit, StatesAndTheEventsOfTheDataSource) {
  auto Q = ItemById(Db, 1);
  TDataSource Source;
  Source.SetDataSet(Q.get());
  QSignalSpy States(&Source, &TDataSource::StateChange);
  QSignalSpy Changes(&Source, &TDataSource::DataChange);
  EXPECT_EQ(Q->State(), dsBrowse);
  EXPECT_THROW(Q->FieldByName("Name")->SetValue(QStringLiteral("x")), EDatabaseError)
      << "no assignment in browse state";
  Q->Edit();
  EXPECT_EQ(Q->State(), dsEdit);
  EXPECT_EQ(States.count(), 1);
  Q->FieldByName("Name")->SetAsString(QStringLiteral("Монитор 24\""));
  // Edit and the assignment may each announce changes, so only a lower bound is fixed. The last
  // signal must carry the field that was assigned.
  ASSERT_GE(Changes.count(), 2);
  EXPECT_EQ(Changes.last().at(0).value<TField*>(), Q->FieldByName("Name"));
  EXPECT_TRUE(Q->Modified());
  // OldValue keeps the value as loaded while the field shows the new one; Cancel goes back to it.
  EXPECT_EQ(Q->FieldByName("Name")->OldValue().toString(), QStringLiteral("Монитор"));
  Q->Cancel();
  EXPECT_EQ(Q->State(), dsBrowse);
  EXPECT_EQ(Q->FieldByName("Name")->AsString(), QStringLiteral("Монитор"));
  EXPECT_THROW(Q->FieldByName("ID")->SetValue(7), EDatabaseError) << "browse again";

  // Read-only is enforced on entering an edit or insert state, before a field could be touched.
  Q->SetReadOnly(true);
  EXPECT_THROW(Q->Edit(), EDatabaseError);
  EXPECT_THROW(Q->Append(), EDatabaseError);
}

TEST_P(DataSetEdit, DisabledControlsHearNothingUntilEnabled) {
  auto Q = ItemById(Db, 1);
  TDataSource Source;
  Source.SetDataSet(Q.get());
  QSignalSpy Changes(&Source, &TDataSource::DataChange);
  QSignalSpy States(&Source, &TDataSource::StateChange);
  // While controls are disabled, signals are held back and merged. One Edit and two assignments
  // end up as one state change and one data change when EnableControls is called.
  Q->DisableControls();
  Q->Edit();
  Q->FieldByName("Qty")->SetValue(5);
  Q->FieldByName("Count")->SetValue(6);
  EXPECT_EQ(Changes.count(), 0);
  EXPECT_EQ(States.count(), 0);
  Q->EnableControls();
  EXPECT_EQ(States.count(), 1) << "the state changed while disabled";
  EXPECT_EQ(Changes.count(), 1) << "one refresh";
  Q->Cancel();
}

TEST_P(DataSetEdit, InsertReadsBackTheAssignedKey) {
  auto Q = ItemById(Db, -1);
  EXPECT_TRUE(Q->IsEmpty());
  int NewRecords = 0;
  // The handler runs inside Append, when the record is already in insert state, so it may assign
  // fields. Modified stays false afterwards, although the preset "D" is still written by Post.
  Q->OnNewRecord = [&](TDataSet* D) {
    ++NewRecords;
    D->FieldByName("Code")->SetValue(QStringLiteral("D"));
  };
  Q->Append();
  EXPECT_EQ(Q->State(), dsInsert);
  EXPECT_EQ(NewRecords, 1);
  EXPECT_FALSE(Q->Modified()) << "presets of OnNewRecord are not the user's changes";
  EXPECT_THROW(Q->FieldByName("ID")->SetValue(99), EDatabaseError)
      << "the key the database assigns is read-only";
  Q->FieldByName("Name")->SetValue(QStringLiteral("Сканер"));
  // Text assigned to a money field is read with a decimal comma: "15,25" is stored as 152500
  // ten-thousandths.
  Q->FieldByName("Price")->SetValue(QStringLiteral("15,25"));
  Q->Post();
  EXPECT_EQ(Q->State(), dsBrowse);
  // The key was never assigned here, so the data set must have fetched it after the INSERT. Four
  // items exist already, which makes the new one 5.
  const int Id = Q->FieldByName("ID")->AsInteger();
  EXPECT_EQ(Id, 5);
  EXPECT_EQ(Stored("Name", Id).toString(), QStringLiteral("Сканер"));
  EXPECT_EQ(Stored("Code", Id).toString(), QStringLiteral("D"));
  EXPECT_EQ(Q->FieldByName("Price")->AsCurrency().Value, 152500);
  // The posted record stays in the set although the query's condition, ID = -1, would not select
  // it.
  EXPECT_EQ(Q->RecordCount(), 1);
}

TEST_P(DataSetEdit, UpdateSendsOnlyTheChangedColumns) {
  auto Mine = ItemById(Db, 1);
  // Another user changes a column that we leave alone.
  auto Other = Database->OpenAnother();
  // The change comes after Mine has loaded the row, so Mine still holds the old Count of 10. An
  // UPDATE that sent all columns would write that 10 back over 77.
  Other->Execute(QStringLiteral(R"(UPDATE "Item" SET "Count" = 77 WHERE "ID" = 1)"));
  Mine->Edit();
  Mine->FieldByName("Qty")->SetValue(9);
  Mine->FieldByName("Note")->SetValue(QString());
  Mine->Post();
  EXPECT_EQ(Stored("Qty", 1).toInt(), 9);
  EXPECT_EQ(Stored("Count", 1).toInt(), 77) << "the other user's change survives";
  // Post reads the row again after writing, which is how the data set learns of the 77 it never
  // loaded.
  EXPECT_EQ(Mine->FieldByName("Count")->AsInteger(), 77) << "the record shows what is stored";
  EXPECT_EQ(Stored("Note", 1).toString(), QString());
  // Nothing changed: no statement, no error.
  Mine->Edit();
  // Qty is already 9, so assigning 9 again leaves no changed column to send, and Post simply
  // returns to browse state.
  Mine->FieldByName("Qty")->SetValue(9);
  Mine->Post();
  EXPECT_EQ(Mine->State(), dsBrowse);
}

TEST_P(DataSetEdit, AnotherUsersChangeOrDeleteIsNotOverwritten) {
  auto Mine = ItemById(Db, 3);
  auto Other = Database->OpenAnother();
  Other->Execute(QStringLiteral(R"(UPDATE "Item" SET "Name" = 'Клавиатура USB' WHERE "ID" = 3)"));
  Mine->Edit();
  Mine->FieldByName("Name")->SetValue(QStringLiteral("Клавиатура PS/2"));
  try {
    // Both users changed the same column. The Name loaded by Mine no longer equals the stored one,
    // so Post has to refuse and not let the later write win.
    Mine->Post();
    FAIL() << "overwrote the other user's change";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("другой пользователь"))) << E.what();
  }
  EXPECT_EQ(Mine->State(), dsEdit) << "the user's input is kept for another try";
  EXPECT_EQ(Stored("Name", 3).toString(), QStringLiteral("Клавиатура USB"));
  Mine->Cancel();

  auto Again = ItemById(Db, 3);
  Other->Execute(QStringLiteral(R"(DELETE FROM "Item" WHERE "ID" = 3)"));
  Again->Edit();
  Again->FieldByName("Qty")->SetValue(4);
  // The row no longer exists, so there is nothing to update. Post must report that, neither
  // passing it over in silence nor inserting the record anew.
  EXPECT_THROW(Again->Post(), EDatabaseError);
  EXPECT_FALSE(Stored("ID", 3).isValid()) << "nothing came back to life";
}

TEST_P(DataSetEdit, NullAndMoneyOriginalsAreCheckedAsWell) {
  // Item 2 holds a Null quantity and a price of 0.1, item 3 a price of
  // 99.99, item 4 a Null count.
  struct {
    int Id;
    const char* Field;
    QVariant Mine;
    QString OtherUpdate; // empty: nobody else changes the row
    bool Refused;
  } Cases[] = {
      {2, "Qty", 7, QStringLiteral("\"Qty\" = 3"), true},
      {4, "Count", 9, QString(), false},
      {3, "Price", QVariant::fromValue(TCurrency::FromRaw(1000000)), QString(), false},
      {3, "Price", QVariant::fromValue(TCurrency::FromRaw(1010000)),
       QStringLiteral("\"Price\" = 99.98"), true},
      {2, "Price", QVariant::fromValue(TCurrency::FromRaw(2000)),
       QStringLiteral("\"Price\" = NULL"), true},
  };
  // The cases run in order on the same table, and the later Price case for item 3 starts from the
  // 100.00 stored by the one before it. Raw amounts are in ten-thousandths, so 1000000 is 100.00
  // and 2000 is 0.20.
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + C.OtherUpdate.toStdString());
    auto Mine = ItemById(Db, C.Id);
    const QVariant Before = Stored(QString::fromLatin1(C.Field), C.Id);
    if (!C.OtherUpdate.isEmpty())
      Database->OpenAnother()->Execute(
          QStringLiteral(R"(UPDATE "Item" SET %1 WHERE "ID" = %2)").arg(C.OtherUpdate).arg(C.Id));
    // Read after the other user's update, this is the value that must survive a refused Post.
    // Before, read ahead of it, is the value an accepted Post must replace.
    const QVariant Others = Stored(QString::fromLatin1(C.Field), C.Id);
    Mine->Edit();
    Mine->FieldByName(QString::fromLatin1(C.Field))->SetValue(C.Mine);
    if (C.Refused) {
      EXPECT_THROW(Mine->Post(), EDatabaseError);
      EXPECT_EQ(Stored(QString::fromLatin1(C.Field), C.Id), Others) << "the other change stands";
      Mine->Cancel();
    } else {
      // A plain SQL equality is never true for Null, and a price such as 99.99 has no exact binary
      // form. Comparing the originals carelessly would report a conflict on these rows although
      // nobody else touched them.
      EXPECT_NO_THROW(Mine->Post()) << "an unchanged row is not taken for a changed one";
      EXPECT_NE(Stored(QString::fromLatin1(C.Field), C.Id), Before);
    }
  }
}

TEST_P(DataSetEdit, RefusedPostsLeaveTheTableAsItWas) {
  const int Before = Count();
  auto Q = ItemById(Db, -1);
  Q->Append();
  // One character too many for the 30-character column. The message has to name both the field and
  // the limit.
  Q->FieldByName("Name")->SetValue(QString(31, QLatin1Char('x')));
  try {
    Q->Post();
    FAIL() << "stored a text longer than its column";
  } catch (const EDatabaseError& E) {
    EXPECT_TRUE(E.Message().contains(QStringLiteral("Name"))) << E.what();
    EXPECT_TRUE(E.Message().contains(QStringLiteral("30"))) << E.what();
  }
  // Name now fits exactly, with 30 Cyrillic letters that take 60 bytes in UTF-8. That leaves the
  // two-character Code as the only reason for the next refusal.
  Q->FieldByName("Name")->SetValue(QString(30, QChar(u'ж')));
  Q->FieldByName("Code")->SetValue(QStringLiteral("XY"));
  EXPECT_THROW(Q->Post(), EDatabaseError) << "char(1)";
  // Code is emptied first so that the missing Name alone causes the next refusal.
  Q->FieldByName("Code")->Clear();
  Q->FieldByName("Name")->Clear();
  EXPECT_THROW(Q->Post(), EDatabaseError) << "NOT NULL";
  // An exception thrown in BeforePost stops the Post. Name is valid again by then, so the handler
  // is the only thing left to refuse the record.
  Q->BeforePost = [](TDataSet*) { throw EDatabaseError(QStringLiteral("Проверка не пройдена.")); };
  Q->FieldByName("Name")->SetValue(QStringLiteral("ok"));
  EXPECT_THROW(Q->Post(), EDatabaseError);
  // Four refusals in a row have left the record in insert state, so the user could go on
  // correcting it. Cancel then removes it from the set, and the table count shows that nothing was
  // written.
  EXPECT_EQ(Q->State(), dsInsert);
  Q->Cancel();
  EXPECT_EQ(Q->RecordCount(), 0);
  EXPECT_EQ(Count(), Before);
}

TEST_P(DataSetEdit, TextsAreMeasuredInCharactersAndCode0IsRefused) {
  const QString Emoji = QString::fromUtf8("\xF0\x9F\x96\xA5"); // one character, two UTF-16 units
  QString Thirty;
  for (int I = 0; I < 30; ++I)
    Thirty += Emoji;
  auto Q = ItemById(Db, 1);
  Q->Edit();
  // Thirty of these characters are 60 UTF-16 units, so QString::size() would report twice the
  // length that the column counts.
  Q->FieldByName("Name")->SetValue(Thirty);
  ASSERT_NO_THROW(Q->Post()) << "30 characters fit a 30-character column";
  EXPECT_EQ(Stored("Name", 1).toString(), Thirty) << "stored as shown";

  Q->Edit();
  Q->FieldByName("Name")->SetValue(Thirty + Emoji);
  try {
    Q->Post();
    FAIL() << "31 characters stored";
  } catch (const EDatabaseError& E) {
    // The message must speak of 31 characters and not of 62 units, as the user sees characters.
    EXPECT_TRUE(E.Message().contains(QStringLiteral("31 знаков при наибольших 30"))) << E.what();
  }
  Q->Cancel();

  // Name has a length limit and Note is a memo, so the refusal of code 0 cannot rest on the length
  // check.
  for (const char* Field : {"Name", "Note"}) {
    Q->Edit();
    Q->FieldByName(QString::fromLatin1(Field))
        ->SetValue(QStringLiteral("до") + QChar(0) + QStringLiteral("после"));
    try {
      Q->Post();
      FAIL() << "a text with code 0 stored in " << Field;
    } catch (const EDatabaseError& E) {
      EXPECT_TRUE(E.Message().contains(QStringLiteral("кодом 0"))) << E.what();
    }
    Q->Cancel();
  }
  EXPECT_EQ(Stored("Name", 1).toString(), Thirty);
  // This statement bypasses the data set and binds the text directly, so the refusal has to come
  // from the connection as well and not only from Post.
  EXPECT_THROW(Db->Execute(QStringLiteral(R"(UPDATE "Item" SET "Note" = ? WHERE "ID" = 1)"),
                           {QStringLiteral("a") + QChar(0)}),
               EDatabaseError)
      << "refused alike by every statement";
}

TEST_P(DataSetEdit, InsertCancelAndDeleteKeepPositions) {
  auto Q = MakeQuery(Db, QStringLiteral(R"(SELECT * FROM "Item" ORDER BY "ID")"));
  Q->SetUpdateTable(QStringLiteral("Item"), QStringLiteral("ID"));
  Q->Open();
  Q->SetRecNo(2);
  // The new record takes place 2 and pushes the old second record down, making five. Cancel
  // removes it, and item 2 is current again.
  Q->Insert();
  EXPECT_EQ(Q->RecNo(), 2);
  EXPECT_EQ(Q->RecordCount(), 5);
  Q->Cancel();
  EXPECT_EQ(Q->RecordCount(), 4);
  EXPECT_EQ(Q->FieldByName("ID")->AsInteger(), 2);
  Q->Last();
  // Deleting the last record leaves no next one to move to, so the cursor falls back to item 3.
  // The row leaves the table at once, without a Post.
  Q->Delete();
  EXPECT_EQ(Q->RecordCount(), 3);
  EXPECT_EQ(Q->FieldByName("ID")->AsInteger(), 3) << "the new last record is current";
  EXPECT_EQ(Count(), 3);
  // Scrolling away from a changed record posts it.
  Q->First();
  Q->Edit();
  Q->FieldByName("Qty")->SetValue(11);
  // Moving on with unsaved changes posts them first, so leaving a record by navigation does not
  // lose what was typed.
  Q->Next();
  EXPECT_EQ(Q->State(), dsBrowse);
  EXPECT_EQ(Stored("Qty", 1).toInt(), 11);
}

TEST_P(DataSetEdit, EditOnAnEmptySetAppends) {
  auto Q = ItemById(Db, -1);
  // With no record to change, Edit starts a new one, and Cancel then leaves the set empty again.
  Q->Edit();
  EXPECT_EQ(Q->State(), dsInsert);
  Q->Cancel();
  EXPECT_TRUE(Q->IsEmpty());
}

// The database's refusals reach the user as Russian sentences naming the
// field by its caption; the engine's own words are kept for the log only.
TEST_P(DataSetEdit, RefusalsNameTheFieldByItsCaption) {
  // The index makes a repeated Qty an error that only the database can detect, which the first
  // block below needs.
  Db->Execute(QStringLiteral(R"(CREATE UNIQUE INDEX "Item_Qty" ON "Item" ("Qty"))"));
  // The key and text types are asked of the back end because their spelling differs between
  // engines. The NOT NULL reference gives two different refusals for ItemID: left empty, and
  // pointing at no item.
  Db->Execute(QStringLiteral(R"(CREATE TABLE "Part" ("ID" %1, "ItemID" INTEGER NOT NULL
      REFERENCES "Item" ("ID"), "Note" %2))")
                  .arg(Db->BackEnd().IdentityKey(ftInteger), Db->BackEnd().TypeName(ftString, 20)));
  // Returns the three parts of the refusal. If Post succeeds, all three are empty, so the checks
  // on the message fail and the success is not missed.
  auto Refusal = [](TDataSet& D) {
    try {
      D.Post();
    } catch (const EDatabaseError& E) {
      return std::tuple{E.Message(), E.Detail(), E.Field()};
    }
    return std::tuple{QString(), QString(), QString()};
  };
  auto NoEngineText = [](const QString& Message) {
    // These are words from the engines' own messages, with the table name "Item" among them. The
    // comparison is case-sensitive.
    for (const char* Engine : {"constraint", "violates", "duplicate", "failed", "Item", "ERROR"})
      if (Message.contains(QLatin1String(Engine))) return false;
    return true;
  };
  {
    auto Q = ItemById(Db, -1);
    Q->FieldByName("Qty")->SetDisplayLabel(QStringLiteral("Количество"));
    Q->FieldByName("Name")->SetDisplayLabel(QStringLiteral("Наименование"));
    Q->Append();
    Q->FieldByName("Name")->SetValue(QStringLiteral("Двойник"));
    Q->FieldByName("Qty")->SetValue(2); // the first item's
    const auto [Message, Detail, Field] = Refusal(*Q);
    EXPECT_TRUE(Message.contains(QStringLiteral("«Количество»"))) << Message.toStdString();
    EXPECT_TRUE(NoEngineText(Message)) << Message.toStdString();
    EXPECT_FALSE(Detail.isEmpty()) << "the engine's text, for the log";
    EXPECT_EQ(Field, QStringLiteral("Qty"));
    EXPECT_EQ(Q->State(), dsInsert) << "what was typed stays";
    EXPECT_EQ(Q->FieldByName("Name")->AsString(), QStringLiteral("Двойник"));
    // A required field never filled is named before the database is asked.
    Q->FieldByName("Qty")->SetValue(77);
    Q->FieldByName("Name")->Clear();
    const auto [Required, None, Which] = Refusal(*Q);
    EXPECT_EQ(Required, QStringLiteral("Не заполнено обязательное поле «Наименование»."));
    EXPECT_TRUE(None.isEmpty());
    EXPECT_EQ(Which, QStringLiteral("Name"));
  }
  {
    auto P = MakeQuery(Db, QStringLiteral(R"(SELECT * FROM "Part" WHERE "ID" = -1)"));
    P->SetUpdateTable(QStringLiteral("Part"), QStringLiteral("ID"));
    P->Open();
    P->FieldByName("ItemID")->SetDisplayLabel(QStringLiteral("Изделие"));
    P->Append();
    P->FieldByName("Note")->SetValue(QStringLiteral("без изделия"));
    const auto [Unfilled, D1, F1] = Refusal(*P);
    EXPECT_EQ(Unfilled, QStringLiteral("Не заполнено обязательное поле «Изделие»."));
    // No item has this ID, so the required check passes and the foreign key refuses the row. The
    // record is still in insert state after the first refusal, so no second Append is needed.
    P->FieldByName("ItemID")->SetValue(99999);
    const auto [Missing, D2, F2] = Refusal(*P);
    // Either sentence will do: SQLite's foreign key error does not say which column failed, so the
    // caption cannot always be given.
    EXPECT_TRUE(Missing.contains(QStringLiteral("«Изделие» ссылается на запись, которой нет")) ||
                Missing.startsWith(QStringLiteral("Действие отклонено: запись связана")))
        << Missing.toStdString();
    EXPECT_TRUE(NoEngineText(Missing)) << Missing.toStdString();
    EXPECT_FALSE(D2.isEmpty());
  }
}
