// Deleted objects kept for their return: every kind comes back with its key,
// its values and what went with it; a gone place is chosen anew; a return
// that would break a rule changes nothing; the delete rules still refuse;
// old deleted objects are purged.
#include "Exceptions.h"
#include "ServerFixture.h"
#include "Transaction.h"

#include <QDateTime>
#include <QSqlRecord>
#include <functional>

namespace {

// The tests delete something, take its key in "Trash" with NewestDeleted, and ask for its return
// with Restore where it must succeed or with Refusal where the reason matters. Rows are compared
// as text, whole, so a value lost or changed on the way shows up whatever its column.
class Trash_ : public TServerTest {
protected:
  // A row as its values read, or empty when there is none.
  QStringList RowOf(const QString& Table, const QString& Key, const QVariant& Id) {
    // Table and key names are put into the text because placeholders bind values alone; the key's
    // value is bound. NULL reads as "∅", so a NULL that came back as an empty string would be seen
    // as a difference.
    QSqlQuery Q =
        Db->Execute(QStringLiteral(R"(SELECT * FROM "%1" WHERE "%2" = ?)").arg(Table, Key), {Id});
    QStringList R;
    if (Q.next())
      for (int I = 0; I < Q.record().count(); ++I)
        R << Q.record().fieldName(I) + u'=' +
                 (Q.isNull(I) ? QStringLiteral("∅") : Q.value(I).toString());
    return R;
  }
  // Gives one string per row, its values joined by "|", in the order the query sets; a query
  // compared before and after needs an ORDER BY.
  QStringList Rows(const QString& Sql, const QVariantList& Binds = {}) {
    QSqlQuery Q = Db->Execute(Sql, Binds);
    QStringList R;
    while (Q.next()) {
      QStringList Row;
      for (int I = 0; I < Q.record().count(); ++I)
        Row << (Q.isNull(I) ? QStringLiteral("∅") : Q.value(I).toString());
      R << Row.join(u'|');
    }
    return R;
  }
  // "Удалённые": kind and name of each, newest first.
  QStringList Deleted() {
    // Both arguments are passed as NULL. The tests rely on the newest-first order when they take
    // the first entry as the latest deletion.
    auto P = Open("DeletedList", {QVariant(), QVariant()});
    QStringList R;
    for (P->First(); !P->Eof(); P->Next())
      R << P->FieldByName(QStringLiteral("TrsKind"))->AsString() + u':' +
               P->FieldByName(QStringLiteral("TrsObject"))->AsString();
    return R;
  }
  // Must be called right after the deletion it is meant for, since the next one takes over the
  // highest key. With nothing in "Trash" the maximum is NULL and the result 0.
  int NewestDeleted() {
    return Value(QStringLiteral(R"(SELECT MAX("IdTrash") FROM "Trash")")).toInt();
  }
  // Turns a refusal into an exception, so that a return the test counts on stops it with the
  // reason instead of going on with the object missing.
  void Restore(int Trash, const QVariant& Place = QVariant()) {
    const QString Why = Refusal(Trash, Place);
    if (!Why.isEmpty()) throw EDatabaseError(Why, FDetail);
  }
  // Why a return is refused; empty when it was made.
  QString Refusal(int Trash, const QVariant& Place = QVariant()) {
    // This is no dry run: when nothing refuses it, the return is made. Exceptions other than
    // EDatabaseError pass through and fail the test. A detail is appended in brackets, so a test
    // that expects the bare message also expects no detail.
    try {
      Run("RestoreDeleted", {Trash, Place});
    } catch (const EDatabaseError& E) {
      FDetail = E.Detail();
      return E.Message() +
             (E.Detail().isEmpty() ? QString() : QStringLiteral(" [%1]").arg(E.Detail()));
    }
    return QString();
  }
  // The detail of the last refusal, handed from Refusal to Restore. A successful return does not
  // clear it, so it has meaning only right after a refusal.
  QString FDetail;
  // A bare DELETE, not one of the Delete procedures: what is deleted this way must be kept in
  // "Trash" too, and the rules must refuse it as well. The key is an int, so "DocKind" with its
  // letter codes needs its own statement.
  void Delete(const char* Table, const char* Key, int Id) {
    Db->Execute(QStringLiteral(R"(DELETE FROM "%1" WHERE "%2" = ?)")
                    .arg(QLatin1String(Table), QLatin1String(Key)),
                {Id});
  }
};
VX_INSTANTIATE_ENGINES(Trash_);

TEST_P(Trash_, EveryKindComesBackWithItsKeyValuesAndWhatWentWithIt) {
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Ram = Kind(QStringLiteral("Память"), "H");
  const int Dept = Department(QStringLiteral("Бухгалтерия"));
  const int Place = Workplace(Dept, QStringLiteral("Главный бухгалтер"));
  const int Box = Device(Place, Pc, QStringLiteral("HP ProDesk"));
  const int Other = Device(Place, Pc, QStringLiteral("HP EliteDesk"));
  const int Firm = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Альфа»")});
  const int Stick = Model(Ram, QStringLiteral("DDR4 8 ГБ"), Firm);
  const int Doc = Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate", "DocClient"},
                      {QStringLiteral("N"), QStringLiteral("17"),
                       QDateTime(QDate(2025, 3, 5), QTime(10, 30)), Firm});
  const int Part = Add("CompleteSet", "IdComponent",
                       {"CmplIdDevice", "ModelKind", "CmplIdModel", "NumberManufact", "DocumentId",
                        "Price", "DateManufact"},
                       {Box, Ram, Stick, QStringLiteral("SN-1"), Doc, 1234.5,
                        QDateTime(QDate(2024, 1, 2), QTime())});
  // Part now stands in Other while its history still names Box, so deleting Box touches the
  // history and leaves the component in place.
  Db->Execute(
      QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplIdDevice" = ? WHERE "IdComponent" = ?)"),
      {Other, Part}); // a second place in its history
  const int Card =
      Add("User", "ID", {"Login", "Name", "Pass"},
          {QStringLiteral("ivanov"), QStringLiteral("Иванов Иван"), QStringLiteral("S-1")});
  Db->Execute(QStringLiteral(R"(UPDATE "Workplace" SET "User" = ?, "Phone" = '12-34'
      WHERE "IdWorkplace" = ?)"),
              {Card, Place});
  Add("UserInstall", "ID", {"User", "Line", "Name"}, {Card, 1, QStringLiteral("Почта")});
  const int Mark = Add("Trademark", "ID", {"Name"}, {QStringLiteral("Kingston")});
  // This department, the workplace and the kind below are used by nothing else, so the delete
  // rules let them go. The department lies inside Dept to give its listed name a path of two
  // steps.
  const int Empty = Department(QStringLiteral("Склад"), Dept);
  const int Bare = Workplace(Dept, QStringLiteral("Кладовщик"));
  const int Spare = Kind(QStringLiteral("Сканер"));
  Add("DocKind", "ID", {"ID", "Name"}, {QStringLiteral("Z"), QStringLiteral("Заявка")});

  // Id is a QVariant because "DocKind" is keyed by a letter and the other tables by a number.
  // Along is a query, run before the deletion and after the return; it is empty where the test
  // follows no other rows.
  struct TCase {
    const char* Table;
    const char* Key;
    QVariant Id;
    QString Shown; // as "Удалённые" lists it
    QString Along; // the rows that go along with it and come back
  };
  // The key "ID" is among the columns, so history rows written anew with other keys would not pass
  // for the old ones.
  const QString Moves = QStringLiteral(
      R"(SELECT "ID", "IdComponent", "Moving", "IdDevice", "Place" FROM "ComponentMove" ORDER BY "ID")");
  const QList<TCase> Cases{
      {"CompleteSet", "IdComponent", Part, QStringLiteral("Комплектующее:Память DDR4 8 ГБ (SN-1)"),
       Moves},
      {"DeviceUnit", "IdDevice", Box,
       QStringLiteral("Устройство:Бухгалтерия › Главный бухгалтер › ПК HP ProDesk"), Moves},
      {"User", "ID", Card, QStringLiteral("Пользователь:Иванов Иван"),
       QStringLiteral(R"(SELECT w."IdWorkplace", w."User", i."ID", i."Line", i."Name"
           FROM "Workplace" w LEFT JOIN "UserInstall" i ON i."User" = w."User" ORDER BY 1, 3)")},
      {"Workplace",
       "IdWorkplace",
       Bare,
       QStringLiteral("Рабочее место:Бухгалтерия › Кладовщик"),
       {}},
      {"Department",
       "IdDepartment",
       Empty,
       QStringLiteral("Подразделение:Бухгалтерия › Склад"),
       {}},
      {"Trademark", "ID", Mark, QStringLiteral("Торговая марка:Kingston"), {}},
      {"Kind", "IdKind", Spare, QStringLiteral("Тип:Сканер"), {}},
      {"DocKind", "ID", QStringLiteral("Z"), QStringLiteral("Вид документа:Заявка"), {}},
  };
  // Each round puts back what it deleted, so the next one starts from the full register and the
  // list is empty again at the end.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Table);
    const QString Table = QLatin1String(C.Table), Key = QLatin1String(C.Key);
    const QStringList Row = RowOf(Table, Key, C.Id);
    const QStringList Along = C.Along.isEmpty() ? QStringList() : Rows(C.Along);
    ASSERT_FALSE(Row.isEmpty());
    Db->Execute(QStringLiteral(R"(DELETE FROM "%1" WHERE "%2" = ?)").arg(Table, Key), {C.Id});
    ASSERT_TRUE(RowOf(Table, Key, C.Id).isEmpty());
    // value(0) gives an empty string when the list is empty, so a deletion that was not kept fails
    // the comparison instead of reading past the end.
    EXPECT_EQ(Deleted().value(0), C.Shown);
    EXPECT_EQ(Value(QStringLiteral(R"(SELECT "TrsUser" FROM "Trash" WHERE "IdTrash" = ?)"),
                    {NewestDeleted()})
                  .toString(),
              Db->UserName());
    Restore(NewestDeleted());
    EXPECT_EQ(RowOf(Table, Key, C.Id), Row) << "the same key and values";
    if (!C.Along.isEmpty()) {
      EXPECT_EQ(Rows(C.Along), Along);
    }
    EXPECT_FALSE(Deleted().contains(C.Shown)) << "back, so no longer among the deleted";
    // The newest entry comes first, as the deletion has left older ones for the same key. "ChgKey"
    // is compared as text, hence the key's toString.
    EXPECT_EQ(Value(QStringLiteral(R"(SELECT "ChgAction" FROM "ChangeLog" WHERE "ChgTable" = ?
        AND "ChgKey" = ? ORDER BY "IdChange" DESC)"),
                    {Table, C.Id.toString()})
                  .toString(),
              QStringLiteral("R"))
        << "the history says it came back";
  }
  EXPECT_TRUE(Deleted().isEmpty());
  // The catalogue entries the others name go one after another and come
  // back the other way round: a document, a model, their firm.
  Delete("CompleteSet", "IdComponent", Part);
  // Those that name the firm stand before it: the document through "DocClient", the model through
  // its own reference. Deleted in this order, none is still in use when its turn comes. The
  // component naming both the document and the model went just before.
  QList<std::tuple<const char*, const char*, int>> Chain{
      {"Document", "IdDocument", Doc}, {"Model", "IdModel", Stick}, {"Client", "IdClient", Firm}};
  QList<QStringList> Before;
  QList<int> Gone;
  // The rows are read before the first deletion, so that they show the references whole.
  for (const auto& [Table, Key, Id] : Chain)
    Before << RowOf(QLatin1String(Table), QLatin1String(Key), Id);
  for (const auto& [Table, Key, Id] : Chain) {
    Delete(Table, Key, Id);
    Gone << NewestDeleted();
  }
  // Asked while all three are gone. Gone[0] is the document, which cannot come back before the
  // firm it names.
  EXPECT_FALSE(Refusal(Gone[0]).isEmpty()) << "its firm is gone";
  // Runs from 2 down to 0: the firm, then the model, then the document. The index is signed, so it
  // can fall to -1 and end the loop.
  for (qsizetype I = Gone.size() - 1; I >= 0; --I)
    Restore(Gone[I]);
  for (qsizetype I = 0; I < Chain.size(); ++I) {
    const auto& [Table, Key, Id] = Chain[I];
    EXPECT_EQ(RowOf(QLatin1String(Table), QLatin1String(Key), Id), Before[I]) << Table;
  }
  EXPECT_EQ(Open("ObjectHistory", {QStringLiteral("Client"), QString::number(Firm)})
                ->FieldByName(QStringLiteral("Action"))
                ->AsString(),
            QStringLiteral("Восстановлено"));
}

TEST_P(Trash_, AGonePlaceIsChosenAnewAndARuleBrokenChangesNothing) {
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Ram = Kind(QStringLiteral("Память"), "H");
  const int Dept = Department(QStringLiteral("Бухгалтерия"));
  const int Old = Workplace(Dept, QStringLiteral("Кассир"));
  const int New = Workplace(Dept, QStringLiteral("Главный бухгалтер"));
  const int Box = Device(Old, Pc, QStringLiteral("HP ProDesk"));
  const int Target = Device(New, Pc, QStringLiteral("HP EliteDesk"));
  const int Stick = Model(Ram, QStringLiteral("DDR4"));
  const int Part = Component(Box, Stick);

  // The component, then its device, then the device's workplace go.
  Run("DeleteCompleteSet", {Part});
  // Each key is taken before the next deletion, after which NewestDeleted would give another
  // object.
  const int PartGone = NewestDeleted();
  Run("DeleteDeviceUnit", {Box});
  const int BoxGone = NewestDeleted();
  Run("DeleteWorkPlace", {Old});
  EXPECT_EQ(Deleted().size(), 3);

  // The device: its workplace is gone; without a new one nothing changes.
  EXPECT_EQ(Refusal(BoxGone),
            QStringLiteral("Рабочего места, где было устройство, больше нет: выберите новое."));
  // The refusal must leave no half-made device behind.
  EXPECT_TRUE(RowOf(QStringLiteral("DeviceUnit"), QStringLiteral("IdDevice"), Box).isEmpty());
  // Tells what sort of place the return needs: the letter "W" is the one RestorePlaces takes below
  // to list workplaces, @Gone says the old one no longer exists, and @Optional is false because a
  // device cannot return without one.
  const QVariantMap Place = Call("DeletedPlace", {BoxGone});
  EXPECT_EQ(Place.value(QStringLiteral("@Letter")).toString(), u"W");
  EXPECT_TRUE(Place.value(QStringLiteral("@Gone")).toBool());
  EXPECT_FALSE(Place.value(QStringLiteral("@Optional")).toBool());
  // The fragment is in small letters and the workplace begins with a capital, so the search has to
  // fold Cyrillic case.
  EXPECT_EQ(Column("RestorePlaces", {QStringLiteral("W"), QStringLiteral("главный")}, "Path"),
            QVariantList{QStringLiteral("Бухгалтерия › Главный бухгалтер")});
  // Old is itself among the deleted, so a key that was once valid is refused like an unknown one.
  EXPECT_EQ(Refusal(BoxGone, Old),
            QStringLiteral("Выбранного места нет в реестре: выберите другое."));
  Restore(BoxGone, New);
  EXPECT_EQ(
      Value(QStringLiteral(R"(SELECT "DevcIdWorkplace" FROM "DeviceUnit" WHERE "IdDevice" = ?)"),
            {Box})
          .toInt(),
      New);
  // The return cannot be made twice. The message still names the path under Кассир, kept from the
  // deletion, although the device now stands in New.
  EXPECT_EQ(Refusal(BoxGone),
            QStringLiteral("«Бухгалтерия › Кассир › ПК HP ProDesk» уже есть в реестре."));

  // The component's model goes too: its return is refused until the model is back.
  Delete("Model", "IdModel", Stick);
  // The model could be deleted because the component that named it is itself gone.
  const int ModelGone = NewestDeleted();
  // The refusal quotes the object's name as "Trash" keeps it, so the expected text is built from
  // that.
  const QString Name =
      Value(QStringLiteral(R"(SELECT "TrsObject" FROM "Trash" WHERE "IdTrash" = ?)"), {PartGone})
          .toString();
  EXPECT_EQ(Refusal(PartGone), QStringLiteral("«%1» не восстановить: нет записи «DDR4», на которую "
                                              "он ссылается. Сначала восстановите её.")
                                   .arg(Name));
  EXPECT_TRUE(RowOf(QStringLiteral("CompleteSet"), QStringLiteral("IdComponent"), Part).isEmpty());
  Restore(ModelGone);
  Restore(PartGone);
  // No place was given: Box came back under its old key, so the component finds its device again,
  // though that device has moved to New.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "CmplIdDevice" FROM "CompleteSet"
      WHERE "IdComponent" = ?)"),
                  {Part})
                .toInt(),
            Box)
      << "back where it stood";

  // Again, and its device for good: it comes back to a new device, and its
  // history of places ends there.
  Run("DeleteCompleteSet", {Part});
  // The second deletion makes an entry of its own; PartGone belongs to the return already made.
  const int PartAgain = NewestDeleted();
  Run("DeleteDeviceUnit", {Box});
  // The letter is now "V", a device, and @Optional is true: unlike a device, a component may
  // return without a place.
  const QVariantMap Again = Call("DeletedPlace", {PartAgain});
  EXPECT_EQ(Again.value(QStringLiteral("@Letter")).toString(), u"V");
  EXPECT_TRUE(Again.value(QStringLiteral("@Optional")).toBool());
  Restore(PartAgain, Target);
  // Traced: the row for Box lost its device when Box was deleted and reads "∅"; the return to
  // Target adds the second row. "ID" settles the order when two moves carry the same time.
  EXPECT_EQ(Rows(QStringLiteral(R"(SELECT "IdDevice" FROM "ComponentMove" WHERE "IdComponent" = ?
      ORDER BY "Moving", "ID")"),
                 {Part}),
            (QStringList{QStringLiteral("∅"), QString::number(Target)}))
      << "the gone device's row kept without it, the move to the new one last";

  // A chosen code taken since: the return is refused.
  Add("DocKind", "ID", {"ID", "Name"}, {QStringLiteral("Z"), QStringLiteral("Заявка")});
  Db->Execute(QStringLiteral(R"(DELETE FROM "DocKind" WHERE "ID" = 'Z')"));
  // The key of "DocKind" is given by hand, so a new entry can take the code "Z" while the old one
  // lies in "Trash".
  const int KindGone = NewestDeleted();
  Add("DocKind", "ID", {"ID", "Name"}, {QStringLiteral("Z"), QStringLiteral("Запрос")});
  EXPECT_EQ(Refusal(KindGone),
            QStringLiteral("«Заявка» не восстановить: код «Z» уже занят другой записью."));
  // The refused return must not overwrite the entry that holds the code now.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Name" FROM "DocKind" WHERE "ID" = 'Z')")).toString(),
            QStringLiteral("Запрос"));
}

TEST_P(Trash_, DeleteRulesStillRefuseAndOnlyCommittedDeletesAreKept) {
  const int Pc = Kind(QStringLiteral("Системный блок"));
  const int Place = Workplace(Department(QStringLiteral("Бухгалтерия")), QStringLiteral("Кассир"));
  Device(Place, Pc, QStringLiteral("HP"));
  // The workplace still holds a device, and the kind below is that device's. One deletion goes
  // through the procedure and the other straight to the table; both must end in EDatabaseError.
  EXPECT_THROW(Run("DeleteWorkPlace", {Place}), EDatabaseError);
  EXPECT_THROW(Delete("Kind", "IdKind", Pc), EDatabaseError) << "a kind in use";
  {
    TTransaction T(*Db);
    Delete("Workplace", "IdWorkplace", Department(QStringLiteral("Склад")));
  } // rolled back
  EXPECT_TRUE(Deleted().isEmpty());
  // Counts the table itself, so that an entry the list procedure would leave out is noticed too.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Trash")")).toInt(), 0);
}

TEST_P(Trash_, ThePurgeRemovesDeletedObjectsPastTheRetention) {
  Delete("Department", "IdDepartment", Department(QStringLiteral("Старый")));
  Delete("Department", "IdDepartment", Department(QStringLiteral("Новый")));
  // "TrsObject" holds the bare name; the kind before the colon is added by Deleted. Only this
  // entry is aged, to 91 days, one past the 90 given to the purge, while the other stays at the
  // present time.
  Db->Execute(QStringLiteral(R"(UPDATE "Trash" SET "TrsTime" = ? WHERE "TrsObject" = 'Старый')"),
              {QDateTime::currentDateTime().addDays(-91)});
  // The count must be exactly 1: 0 would mean the old entry was kept, 2 that the fresh one went
  // with it.
  EXPECT_EQ(Call("PurgeHistory", {90}).value(QStringLiteral("@Deleted")).toInt(), 1);
  EXPECT_EQ(Deleted(), QStringList{QStringLiteral("Подразделение:Новый")});
}

} // namespace
