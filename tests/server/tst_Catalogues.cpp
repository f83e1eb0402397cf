// The database side of the catalogues: model names, the documents list and
// the deletes it refuses.
#include "Exceptions.h"
#include "ServerFixture.h"

#include <QDateTime>

using Catalogues = TServerTest;
VX_INSTANTIATE_ENGINES(Catalogues);

// The name is the producer's trademark, or its full name if it has none, then the number. The flag
// Only leaves the producer out.
TEST_P(Catalogues, AModelNameIsComposedFromNumberProducerAndFlag) {
  // The trademark is added inside the argument list, so its key exists before the firm that refers
  // to it is stored.
  const int Hp = Add("Client", "IdClient", {"ClntNameFull", "Trademark"},
                     {QStringLiteral("ООО «ЭйчПи»"), Add("Trademark", "ID", {"Name"}, {"HP"})});
  const int Plain = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Альфа»")});
  const int Long = Add("Client", "IdClient", {"ClntNameFull"}, {QString(100, QChar(u'Ж'))});
  // A number that already starts with the producer's name, in either letter case, is not given it
  // twice: "hp LaserJet" stays as it is. Outer spaces are cut off, and producer 0 counts as none,
  // like null. 100 letters with " X1" after them are cut to the first 60, so the number is lost.
  // An empty number without a producer gives null.
  struct TCase {
    QString Number;
    bool Only;
    QVariant Producer;
    QVariant Name;
  } Cases[] = {
      {QStringLiteral("LaserJet M404"), false, Hp, QStringLiteral("HP LaserJet M404")},
      {QStringLiteral("hp LaserJet"), false, Hp, QStringLiteral("hp LaserJet")},
      {QStringLiteral("LaserJet"), true, Hp, QStringLiteral("LaserJet")},
      {QStringLiteral("  X1  "), false, QVariant(), QStringLiteral("X1")},
      {QStringLiteral("X1"), false, 0, QStringLiteral("X1")},
      {QStringLiteral("X1"), false, Plain, QStringLiteral("ООО «Альфа» X1")},
      {QStringLiteral("X1"), false, Long, QString(60, QChar(u'Ж'))},
      {QString(), true, QVariant(), QVariant()},
  };
  for (const TCase& C : Cases) {
    // Parameters are set by name here, not by position as Call does. A new dataset for each case
    // keeps the values of one from reaching the next.
    TDataSet P;
    P.SetConnection(Db);
    P.SetCommandType(cmdStoredProc);
    P.SetCommandText(QStringLiteral("CalcModelName;1"));
    P.Parameters().ParamByName(QStringLiteral("@NB")).SetValue(C.Number);
    P.Parameters().ParamByName(QStringLiteral("@NO")).SetValue(C.Only);
    P.Parameters().ParamByName(QStringLiteral("@PR")).SetValue(C.Producer);
    P.ExecProc();
    const QVariant Name = P.Parameters().ParamByName(QStringLiteral("@Name")).Value();
    // Null is checked on its own, because a null turned into text is an empty string and the two
    // would look alike.
    EXPECT_EQ(Name.isNull(), C.Name.isNull()) << C.Number.toStdString();
    if (!C.Name.isNull()) {
      EXPECT_EQ(Name.toString(), C.Name.toString());
    }
  }
}

TEST_P(Catalogues, TheDocumentsListIsNewestFirstWithNameSupplierAndSum) {
  const int Firm = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Альфа»")});
  // Takes variants so that the date and the number can be null, as for the undated document.
  auto Doc = [&](const QVariant& Date, const QVariant& Number) {
    return Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate", "DocClient"},
               {QStringLiteral("N"), Number, Date, Firm});
  };
  // An invalid QTime beside a valid date gives midnight. Two documents share this moment, so their
  // order has to be settled by something other than the date.
  const QDateTime March(QDate(2024, 3, 5), QTime());
  const int Old = Doc(QDateTime(QDate(2023, 1, 1), QTime()), QStringLiteral("1"));
  const int Undated = Doc(QVariant(), QVariant());
  const int First = Doc(March, QStringLiteral("2"));
  const int Second = Doc(March, QStringLiteral("3"));
  const int Printer = Kind(QStringLiteral("Принтер"));
  // The variable hides the fixture's method of the same name from its own initialiser on, so the
  // call needs this->.
  const int Device =
      this->Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")), Printer,
                   QStringLiteral("P1"));
  const int M = Model(Printer, QStringLiteral("LaserJet"));
  // Each pass makes a component of its own, so the document has two. The prices are passed as
  // text, not as floating-point numbers.
  for (const char* Price : {"100.25", "200.5"})
    Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ?, "Price" = ?
                                  WHERE "IdComponent" = ?)"),
                {Old, QString::fromLatin1(Price), Component(Device, M)});

  // Of the two March documents the one added later comes first; the one without a date goes last.
  EXPECT_EQ(Column("GridDocumentList", {}, "ID"), (QVariantList{Second, First, Old, Undated}));
  auto List = Open("GridDocumentList");
  List->Locate(QStringLiteral("ID"), Old);
  EXPECT_EQ(List->FieldByName("DocName")->AsString(), QStringLiteral("Накладная № 1"));
  EXPECT_EQ(List->FieldByName("ClientName")->AsString(), QStringLiteral("ООО «Альфа»"));
  // 100.25 + 200.5 = 300.75, shown with four decimals.
  EXPECT_EQ(List->FieldByName("Sum")->AsString(), QStringLiteral("300.7500"));
  List->Locate(QStringLiteral("ID"), First);
  // A document without components has a sum of zero, not null.
  EXPECT_EQ(List->FieldByName("Sum")->AsString(), QStringLiteral("0.0000"));
}

TEST_P(Catalogues, DeletesOfWhatIsStillUsedAreRefusedWithTheReason) {
  // The rows form a chain: the firm bears the trademark, the model and the document name the firm,
  // and the component uses both the model and the document. Thus each row tried below is still in
  // use by another.
  const int Tm = Add("Trademark", "ID", {"Name"}, {"HP"});
  const int Firm = Add("Client", "IdClient", {"ClntNameFull", "Trademark"}, {"HP Inc.", Tm});
  const int Printer = Kind(QStringLiteral("Принтер"));
  const int M = Model(Printer, QStringLiteral("LaserJet"), Firm);
  const int Doc = Add("Document", "IdDocument", {"DocKind", "DocClient"}, {"N", Firm});
  const int Device =
      this->Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")), Printer,
                   QStringLiteral("P1"));
  const int Part = Component(Device, M);
  Db->Execute(
      QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ? WHERE "IdComponent" = ?)"),
      {Doc, Part});
  struct TCase {
    const char* Table;
    const char* Key;
    // A variant, because the key of DocKind is text while the others are numbers.
    QVariant Id;
    const char* Reason;
  } Cases[] = {
      {"Trademark", "ID", Tm, "её носят фирмы"},
      {"Client", "IdClient", Firm, "названа в документах или моделях"},
      {"DocKind", "ID", QStringLiteral("N"), "есть документы этого типа"},
      {"Model", "IdModel", M, "используется в комплектации"},
      {"Document", "IdDocument", Doc, "числятся комплектующие"},
  };
  for (const TCase& C : Cases) {
    // Table and column names cannot be bound as parameters, so they are put into the text; the
    // key's value is bound.
    const QString Sql = QStringLiteral(R"(DELETE FROM "%1" WHERE "%2" = ?)")
                            .arg(QLatin1String(C.Table), QLatin1String(C.Key));
    try {
      Db->Execute(Sql, {C.Id});
      ADD_FAILURE() << C.Table << " deleted while in use";
    } catch (const EDatabaseError& E) {
      // The message must give the reason for this table, so an unrelated database error does not
      // pass for a refusal.
      EXPECT_TRUE(E.Message().contains(QString::fromUtf8(C.Reason))) << E.what();
    }
    // The row must still be there after the refusal, so an error raised once the row is gone would
    // not be enough.
    EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "%1" WHERE "%2" = ?)")
                        .arg(QLatin1String(C.Table), QLatin1String(C.Key)),
                    {C.Id})
                  .toInt(),
              1)
        << C.Table;
  }
  // Once nothing uses them, they go, in the order that frees each.
  Db->Execute(QStringLiteral(R"(DELETE FROM "CompleteSet")"));
  // With the components gone, the document and the model are free. Both name the firm, so it goes
  // after them, and the trademark after the firm. The document type, Cases[2], is not deleted
  // here.
  for (const TCase& C : {Cases[4], Cases[3], Cases[1], Cases[0]})
    EXPECT_NO_THROW(Db->Execute(QStringLiteral(R"(DELETE FROM "%1" WHERE "%2" = ?)")
                                    .arg(QLatin1String(C.Table), QLatin1String(C.Key)),
                                {C.Id}))
        << C.Table;
}
