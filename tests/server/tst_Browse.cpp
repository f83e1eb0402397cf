// The browsing tabs' procedures: a model's entries, a document's positions,
// the consumables and their forecast.
#include "ServerFixture.h"

#include <QDateTime>

using Browse = TServerTest;
// The alias gives these tests a suite name of their own on the shared fixture, and TEST_P tests
// run only once their suite is instantiated.
VX_INSTANTIATE_ENGINES(Browse);

namespace {

QDateTime At(int Y, int M, int D) {
  return QDate(Y, M, D).startOfDay();
}

} // namespace

TEST_P(Browse, AModelsEntriesWithTheirPlaceDocumentAndWarrantyEnd) {
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")), Pc,
                       QStringLiteral("ПК-1"));
  const int M = Model(Ram, QStringLiteral("DDR4"));
  const int Firm = Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «Альфа»")});
  const int Doc = Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate", "DocClient"},
                      {"N", "17", At(2024, 3, 1), Firm});
  // The warranty, in months, runs from the sale date, failing that from the document's date,
  // failing that from the installation. 12 months from 15 January 2024 end on 15 January 2025; 6
  // months from 10 June 2023 end on 10 December 2023. A warranty of 0 gives no end at all, even
  // with a sale date. A null End means that the procedure must return null.
  struct TCase {
    QVariant Warranty, Sold, Doc;
    QVariant End;
  } Cases[] = {
      {12, At(2024, 1, 15), Doc, QDate(2025, 1, 15)},   // after the sale
      {12, QVariant(), Doc, QDate(2025, 3, 1)},         // after the document
      {6, QVariant(), QVariant(), QDate(2023, 12, 10)}, // after the installation
      {0, At(2024, 1, 15), Doc, QVariant()},            // no warranty
  };
  QList<int> Entries;
  for (const TCase& C : Cases) {
    const int E = Component(V, M);
    Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "Warranty" = ?, "DateSeller" = ?,
        "DocumentId" = ?, "CmplDateSet" = ?, "NumberManufact" = 'SN', "CmplNumber" = 'IT'
        WHERE "IdComponent" = ?)"),
                {C.Warranty, C.Sold, C.Doc, At(2023, 6, 10), E});
    Entries.append(E);
  }
  auto Set = Open("GridModelSet", {M});
  ASSERT_EQ(Set->RecordCount(), 4);
  for (int I = 0; I < 4; ++I) {
    // Found by key, so the check does not depend on the order of rows. The loop leaves the dataset
    // on the last case's entry, and the field checks after it read that row; it has a document, so
    // the document and client fields are filled.
    ASSERT_TRUE(Set->Locate(QStringLiteral("IdComponent"), Entries[I]));
    const QVariant End = Set->FieldByName("Warranty")->Value();
    EXPECT_EQ(End.isNull(), Cases[I].End.isNull()) << I;
    if (!Cases[I].End.isNull()) {
      EXPECT_EQ(End.toDate(), Cases[I].End.toDate()) << I;
    }
  }
  // The manufacturer's number and the register's own number, joined into one text.
  EXPECT_EQ(Set->FieldByName("Numb")->AsString(), QStringLiteral("SN / IT"));
  // The device goes by its kind's short name, "ПК", not the full "Системный блок", followed by its
  // own name.
  EXPECT_EQ(Set->FieldByName("DevName")->AsString(), QStringLiteral("ПК ПК-1"));
  EXPECT_EQ(Set->FieldByName("WrkpName")->AsString(), QStringLiteral("Склад"));
  EXPECT_EQ(Set->FieldByName("DprtName")->AsString(), QStringLiteral("ОИТ"));
  EXPECT_EQ(Set->FieldByName("ClientName")->AsString(), QStringLiteral("ООО «Альфа»"));
  EXPECT_EQ(Set->FieldByName("Doc")->AsString(), QStringLiteral("Накладная № 17"));
  EXPECT_EQ(Set->FieldByName("Device")->AsInteger(), V);
  EXPECT_EQ(Set->FieldByName("IdDocument")->AsInteger(), Doc);

  // The same entries as the positions of their document.
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ?, "Price" = 4100,
      "DocumentPosition" = "IdComponent" * -1 + 100, "DateManufact" = ?)"),
              {Doc, At(2022, 2, 2)});
  // Positions were set to 100 minus the key, so the entry with the highest key has the lowest
  // position and must come first: keys 1 to 4 would give 99 to 96. The update also gave the
  // document to the third entry, which had none, hence four rows.
  auto Positions = Open("GridDocumentPosition", {Doc});
  ASSERT_EQ(Positions->RecordCount(), 4);
  EXPECT_EQ(Positions->FieldByName("ID")->AsInteger(), Entries.last()) << "by position";
  EXPECT_EQ(Positions->FieldByName("Kind")->AsString(), QStringLiteral("ОЗУ"));
  EXPECT_EQ(Positions->FieldByName("Model")->AsString(), QStringLiteral("DDR4"));
  // The price comes back as text with four decimals, though it was stored as a whole number.
  EXPECT_EQ(Positions->FieldByName("Price")->AsString(), QStringLiteral("4100.0000"));
  EXPECT_EQ(Positions->FieldByName("IDDevice")->AsInteger(), V);
  EXPECT_EQ(Positions->FieldByName("Manufact")->Value().toDate(), QDate(2022, 2, 2));
  EXPECT_FALSE(Positions->FieldByName("Last")->IsNull());
}

TEST_P(Browse, ConsumablesForecastTheNextReplacementFromTheTypicalInterval) {
  const int Printer = Kind(QStringLiteral("Принтер"));
  const int Toner = Kind(QStringLiteral("Картридж"), "M");
  const int Wp = Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад"));
  const int A = Device(Wp, Printer, QStringLiteral("A"));
  const int B = Device(Wp, Printer, QStringLiteral("B"));
  const int C = Device(Wp, Printer, QStringLiteral("C"));
  const int Cartridge = Model(Toner, QStringLiteral("CF259A"));
  const int Unused = Model(Toner, QStringLiteral("TK-1170"));
  Model(Kind(QStringLiteral("ОЗУ"), "H"), QStringLiteral("DDR4"));
  // Puts a new cartridge into the device and dates its installation. Earlier cartridges stay in
  // place, so a device's replacements are its several entries, and the days between their dates
  // are the intervals. Returns the new entry's key.
  auto Replace = [&](int Device, const QDateTime& Day) {
    const int E = Component(Device, Cartridge);
    Db->Execute(
        QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplDateSet" = ? WHERE "IdComponent" = ?)"),
        {Day, E});
    return E;
  };
  // Both cartridge models exist by now, but no device has one, and a model is listed only once it
  // is in use.
  EXPECT_EQ(Column("GridChangeModel", {}, "ID"), QVariantList{}) << "none in use";
  const int OnlyC = Replace(C, At(2024, 6, 1));
  // One installation gives no interval, in this device or another, so there is nothing to forecast
  // from and the next date is null.
  auto Lone = Open("GridChangeDevice", {Cartridge});
  ASSERT_EQ(Lone->RecordCount(), 1);
  EXPECT_TRUE(Lone->FieldByName("DateNext")->IsNull()) << "nothing known yet";

  Replace(A, At(2024, 1, 1));
  Replace(A, At(2024, 3, 1));                   // 60 days
  const int LastA = Replace(A, At(2024, 5, 1)); // 61 days
  Replace(B, At(2024, 2, 1));
  Replace(B, At(2024, 4, 1)); // 60 days
  // Of the two cartridge models only the one installed is listed; the other and the memory model
  // stay out.
  EXPECT_EQ(Column("GridChangeModel", {}, "ID"), QVariantList{Cartridge});
  EXPECT_EQ(Column("GridChangeModel", {}, "Name"),
            QVariantList{QStringLiteral("Картридж: CF259A")});
  auto Places = Open("GridChangeDevice", {Cartridge});
  ASSERT_EQ(Places->RecordCount(), 3);
  // A comes first although B's last replacement, 1 April, is older, so the rows do not go by date.
  EXPECT_EQ(Places->FieldByName("ID")->AsInteger(), A);
  EXPECT_EQ(Places->FieldByName("Place")->AsString(), QStringLiteral("ОИТ › Склад › Принтер A"));
  EXPECT_EQ(Places->FieldByName("DateLast")->Value().toDate(), QDate(2024, 5, 1));
  // The intervals are 60 and 61 days in A and 60 in B, so the typical one is 60: 1 May and 60 days
  // make 30 June.
  EXPECT_EQ(Places->FieldByName("DateNext")->Value().toDate(), QDate(2024, 6, 30)) << "+60";
  EXPECT_EQ(Places->FieldByName("Element")->AsInteger(), LastA);
  ASSERT_TRUE(Places->Locate(QStringLiteral("ID"), C));
  // C has a single replacement and no interval of its own, so it takes the model's 60 days: 1 June
  // becomes 31 July.
  EXPECT_EQ(Places->FieldByName("DateNext")->Value().toDate(), QDate(2024, 7, 31));
  EXPECT_EQ(Places->FieldByName("Element")->AsInteger(), OnlyC);

  // A cartridge taken out of its printer at its replacement still counts:
  // it arrived there on its day (the history of places).
  const int D = Device(Wp, Printer, QStringLiteral("D"));
  // Old is then given the other model, as New is later, so that this pair alone makes that model's
  // interval and the 60 days above have no part in it.
  const int Old = Replace(D, At(2024, 1, 10));
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplIdModel" = ? WHERE "IdComponent" = ?)"),
              {Unused, Old});
  // Dates the move into D by hand, as the forecast needs the day of arrival. The update picks rows
  // by component alone, so it runs while Old is still in the printer, before the removal that
  // follows.
  Db->Execute(QStringLiteral(R"(UPDATE "ComponentMove" SET "Moving" = ? WHERE "IdComponent" = ?)"),
              {At(2024, 1, 10), Old});
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplIdDevice" = NULL WHERE "IdComponent" = ?)"),
              {Old});
  // From 10 January to 10 April 2024 is 21 + 29 + 31 + 10 = 91 days, 2024 being a leap year.
  const int New = Replace(D, At(2024, 4, 10)); // 91 days later
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplIdModel" = ? WHERE "IdComponent" = ?)"),
              {Unused, New});
  auto Taken = Open("GridChangeDevice", {Unused});
  // Old no longer stands in a device, so it adds the interval but no row of its own.
  ASSERT_EQ(Taken->RecordCount(), 1) << "the one standing there";
  EXPECT_EQ(Taken->FieldByName("Element")->AsInteger(), New);
  // 10 April and 91 days make 10 July. Without the removed cartridge there would be no interval
  // and the date would be null.
  EXPECT_EQ(Taken->FieldByName("DateNext")->Value().toDate(), QDate(2024, 7, 10)) << "+91";
}

TEST_P(Browse, KindsOfAClassAndTheirModelsInTheUsersOrder) {
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int Ssd = Kind(QStringLiteral("SSD"), "H");
  Kind(QStringLiteral("ОС"), "S");
  // The kind of class "S" is left out, and the two of class "H" come in the order they were added.
  EXPECT_EQ(Column("GridModelKind", {"H"}, "ID"), (QVariantList{Ram, Ssd}));
  const int M1 = Model(Ram, QStringLiteral("DDR4-8"));
  const int M2 = Model(Ram, QStringLiteral("DDR4-16"));
  // A step of -1 moves the model one place up, so M2 changes places with M1.
  Run("MoveModel", {M2, -1});
  EXPECT_EQ(Column("GridModelList", {Ram}, "IdModel"), (QVariantList{M2, M1}));
}
