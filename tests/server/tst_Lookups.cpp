// Pick lists, chains of keys and stored versions.
#include "ServerFixture.h"

#include <QDateTime>

using Lookups = TServerTest;
VX_INSTANTIATE_ENGINES(Lookups);

TEST_P(Lookups, PickListsOfOneClassKindOrDepartment) {
  const int Pc = Kind(QStringLiteral("Системный блок"));
  const int Printer = Kind(QStringLiteral("Принтер"));
  Kind(QStringLiteral("Мышь"), "H");
  // The "H" kind is filtered out, which leaves two. Системный блок comes first though Принтер
  // precedes it in the alphabet, so the list is not sorted by name.
  auto Kinds = Open("LookKind", {"D"});
  ASSERT_EQ(Kinds->RecordCount(), 2);
  EXPECT_EQ(Kinds->FieldByName("ID")->AsInteger(), Pc);
  EXPECT_EQ(Kinds->FieldByName("Name")->AsString(), QStringLiteral("Системный блок"));
  EXPECT_EQ(Kinds->FieldByName("KindType")->AsString(), QStringLiteral("D"));

  const int M1 = Model(Printer, QStringLiteral("LaserJet")),
            M2 = Model(Printer, QStringLiteral("DeskJet"));
  // M2 was added after M1, and the step of -1 moves it one place up, ahead of M1.
  Run("MoveModel", {M2, -1});
  EXPECT_EQ(Column("LookUpModel", {Printer}, "ID"), (QVariantList{M2, M1}))
      << "by the user's order";

  const int Tm = Add("Trademark", "ID", {"Name"}, {QStringLiteral("HP")});
  const int Firm =
      Add("Client", "IdClient", {"ClntNameFull", "Trademark"}, {QStringLiteral("ООО «ЭйчПи»"), Tm});
  // A firm with a trademark shows it in brackets after its own name. The document's name below
  // uses the same form.
  EXPECT_EQ(Column("LookUpClient", {}, "Name"), QVariantList{QStringLiteral("ООО «ЭйчПи» (HP)")});
  EXPECT_EQ(Column("LookUpTrademark", {}, "ID"), QVariantList{Tm});
  Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate", "DocClient"},
      {QStringLiteral("N"), QStringLiteral("17"), QDateTime(QDate(2024, 3, 5), QTime()), Firm});
  // The later date is added second, so newest first differs from the order of insertion. This
  // document has no number and no firm, and must still be listed.
  const int Newer = Add("Document", "IdDocument", {"DocKind", "DocDate"},
                        {QStringLiteral("A"), QDateTime(QDate(2025, 1, 9), QTime())});
  auto Docs = Open("LookUpDocument");
  ASSERT_EQ(Docs->RecordCount(), 2);
  EXPECT_EQ(Docs->FieldByName("ID")->AsInteger(), Newer) << "newest first";
  Docs->Next();
  // The name is put together from the kind, where the stored code N reads "Накладная", the number,
  // the date as day.month.year and the firm with its trademark.
  EXPECT_EQ(Docs->FieldByName("Name")->AsString(),
            QStringLiteral("Накладная № 17 от 05.03.2024, ООО «ЭйчПи» (HP)"));
  EXPECT_EQ(Docs->FieldByName("Date")->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime()));

  const int Dep = Department(QStringLiteral("ОИТ")), Far = Department(QStringLiteral("Склад"));
  // Two devices share one department and the third stands in another, so a list that ignored the
  // department would show three.
  const int V1 = Device(Workplace(Dep, QStringLiteral("Техник")), Pc, QStringLiteral("ПК техника"));
  const int V2 =
      Device(Workplace(Dep, QStringLiteral("Инженер")), Pc, QStringLiteral("ПК инженера"));
  const int V3 =
      Device(Workplace(Far, QStringLiteral("Кладовщик")), Pc, QStringLiteral("ПК склада"));
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int C = Component(V2, Model(Ram, QStringLiteral("DDR4")));
  // The second argument says what the first is the key of: 0 for a component, 1 for a device. C
  // sits in V2, whose department also holds V1, so both come back, the component's own device
  // included.
  EXPECT_EQ(Column("LookupDeviceAtDepartment", {C, 0}, "ID"), (QVariantList{V1, V2}))
      << "the devices of the component's department";
  EXPECT_EQ(Column("LookupDeviceAtDepartment", {V3, 1}, "ID"), QVariantList{V3});
  const int Loose =
      Add("CompleteSet", "IdComponent", {"CmplIdModel"}, {Model(Ram, QStringLiteral("DDR3"))});
  // A component in no device has no department to start from. The result is then empty, not the
  // devices of all departments.
  EXPECT_TRUE(Column("LookupDeviceAtDepartment", {Loose, 0}, "ID").isEmpty());
  // The name reads as kind, device, then the workplace after a dash, which tells apart devices
  // that are called alike.
  EXPECT_EQ(Open("LookupDeviceAtDepartment", {V1, 1})->FieldByName("Name")->AsString(),
            QStringLiteral("Системный блок ПК техника — Техник"));
}

TEST_P(Lookups, ChainsGiveTheKeysAboveAnObject) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Os = Kind(QStringLiteral("ОС"), "S");
  // The maker has a trademark and the shipper has none, so the two trademark columns can be told
  // apart below.
  const int Maker = Add("Client", "IdClient", {"ClntNameFull", "Trademark"},
                        {QStringLiteral("ООО «Майкрософт Рус»"),
                         Add("Trademark", "ID", {"Name"}, {QStringLiteral("Microsoft")})});
  const int Shipper =
      Add("Client", "IdClient", {"ClntNameFull"}, {QStringLiteral("ООО «СофтЛайн»")});
  const int Doc =
      Add("Document", "IdDocument", {"DocKind", "DocClient"}, {QStringLiteral("N"), Shipper});
  const int Dep = Department(QStringLiteral("ОИТ"));
  const int W = Workplace(Dep, QStringLiteral("Техник"));
  const int V = Device(W, Pc, QStringLiteral("ПК"));
  const int M = Model(Os, QStringLiteral("Windows 10"), Maker);
  const int C = Component(V, M);
  // The document and the position in it are written directly, as the component was created with
  // just its device and model. The shipper is reached through this document.
  Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "DocumentId" = ?, "DocumentPosition"
      = 4 WHERE "IdComponent" = ?)"),
              {Doc, C});

  auto Cm = Open("ChainComponent", {C});
  const QStringList Names{"IDComponent", "IDDevice",   "IDModel",   "IDKind",    "IDType",
                          "IDDocument",  "NBPosition", "IDShipper", "IDProducer"};
  // Values pair with Names by index, so both lists must keep the same order and length. The kind
  // expected is Os, that of the component's model, and not Pc, that of the device. The type is a
  // string among integers, hence the comparison of variants.
  const QVariantList Expected{C, V, M, Os, QStringLiteral("S"), Doc, 4, Shipper, Maker};
  for (int I = 0; I < Names.size(); ++I)
    EXPECT_TRUE(VarSameValue(Cm->FieldByName(Names[I])->Value(), Expected[I]))
        << Names[I].toStdString();
  // The type of the column is checked along with its content: filled for the maker, null for a
  // shipper without a trademark.
  EXPECT_EQ(Cm->FieldByName("IDProducerTM")->DataType(), ftSmallint);
  EXPECT_FALSE(Cm->FieldByName("IDProducerTM")->IsNull());
  EXPECT_TRUE(Cm->FieldByName("IDShipperTM")->IsNull());

  auto Md = Open("ChainModel", {M});
  EXPECT_EQ(Md->FieldByName("IDKind")->AsInteger(), Os);
  EXPECT_EQ(Md->FieldByName("IDType")->AsString(), QStringLiteral("S"));
  EXPECT_EQ(Md->FieldByName("IDProducer")->AsInteger(), Maker);
  auto Kd = Open("ChainKind", {Pc});
  EXPECT_EQ(Kd->FieldByName("IDType")->AsString(), QStringLiteral("D"));
  auto Dv = Open("ChainDevice", {V});
  EXPECT_EQ(Dv->FieldByName("IDWorkplace")->AsInteger(), W);
  EXPECT_EQ(Dv->FieldByName("IDDepartment")->AsInteger(), Dep);
  EXPECT_EQ(Dv->FieldByName("IDKind")->AsInteger(), Pc);
  EXPECT_EQ(Open("ChainWorkplace", {W})->FieldByName("IDDepartment")->AsInteger(), Dep);
  // An unknown key must give no row at all, not an error and not a row of nulls.
  for (const char* P :
       {"ChainComponent", "ChainModel", "ChainKind", "ChainDevice", "ChainWorkplace"})
    EXPECT_TRUE(Open(P, {9999})->IsEmpty()) << P;
}

TEST_P(Lookups, VersionsComparedByTheirNumbers) {
  EXPECT_TRUE(Open("CheckVersionMax")->IsEmpty()) << "nothing stored, no row";
  // Compared as text, "8.9" would beat "8.10", and "update" would beat both. By numbers 10 is
  // above 9, and 7.99 loses on its first part. The highest version is neither the first nor the
  // last stored, so the order of insertion cannot give the right answer by chance.
  const struct {
    const char* Version;
    const char* Change;
  } Stored[] = {{"8.9.00100001", "девятая"},
                {"update", nullptr},
                {"8.10.00000002", "десятая"},
                {"8.10.00000001", "раньше"},
                {"7.99.99999999", "старая"}};
  // The content repeats the version after "MZ", so a fetched program shows which row it came from.
  // A missing change note is stored as null.
  for (const auto& S : Stored)
    Add("VXProgramm", "ID", {"Version", "Programm", "Change"},
        {QString::fromLatin1(S.Version), QByteArray("MZ") + QByteArray(S.Version),
         S.Change ? QVariant(QString::fromUtf8(S.Change)) : QVariant()});
  auto Max = Open("CheckVersionMax");
  ASSERT_EQ(Max->RecordCount(), 1);
  EXPECT_EQ(Max->FieldByName("MaxVersion")->AsString(), QStringLiteral("8.10.00000002"));
  // An entry that is no version number is passed over by the maximum, yet can be fetched by its
  // exact name.
  EXPECT_EQ(Open("CheckVersionProg", {QStringLiteral("update")})
                ->FieldByName("Programm")
                ->Value()
                .toByteArray(),
            QByteArray("MZupdate"));
  EXPECT_EQ(Open("CheckVersionChange", {QStringLiteral("8.10.00000002")})
                ->FieldByName("Change")
                ->AsString(),
            QStringLiteral("десятая"));
  // A null version matches no row, so the result is empty.
  EXPECT_TRUE(Open("CheckVersionProg", {QVariant()})->IsEmpty());
}
