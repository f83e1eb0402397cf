// The demo organisation and the generated registers for benchmarks.
#include "DemoData.h"
#include "Exceptions.h"
#include "ServerFixture.h"

#include <QSqlQuery>

using Data = TServerTest;
VX_INSTANTIATE_ENGINES(Data);

// The demo data is checked by lower bounds where the exact number doesn't matter, and by exact
// equality where the database keeps counts or copies of its own.
TEST_P(Data, DemoOrganisationFillsAnEmptyRegisterOnly) {
  ASSERT_TRUE(DemoData::IsEmpty(*Db));
  DemoData::Fill(*Db);
  // The table's name is put into the text, as a name can't be bound as a parameter.
  const auto Count = [&](const char* Table) {
    return Value(QStringLiteral(R"(SELECT COUNT(*) FROM "%1")").arg(QLatin1String(Table))).toInt();
  };
  EXPECT_GE(
      Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Department" WHERE "DprtIdHigher" IS NULL)"))
          .toInt(),
      10);
  EXPECT_GE(
      Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Department" WHERE "DprtIdHigher" IS NOT NULL)"))
          .toInt(),
      5);
  EXPECT_EQ(Count("Workplace"), 60);
  // 55 of the 60 workplaces, so a few may lack a person or a phone.
  EXPECT_GE(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Workplace" WHERE "User" IS NOT NULL
      AND "Phone" IS NOT NULL)"))
                .toInt(),
            55);
  EXPECT_GE(Count("DeviceUnit"), 140);
  for (const char* Class : {"H", "M", "S"})
    EXPECT_GT(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "CompleteSet" c JOIN "Kind" k ON
        k."IdKind" = c."ModelKind" WHERE k."KindType" = ?)"),
                    {QString::fromLatin1(Class)})
                  .toInt(),
              20)
        << Class;
  EXPECT_GE(Count("Document"), 10);
  EXPECT_GE(Count("Model"), 30);
  // "UsesDevice" is a count kept on each kind. Added up over the kinds it must give the number of
  // devices, or the count has drifted from the rows.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT SUM("UsesDevice") FROM "Kind")")).toInt(),
            Count("DeviceUnit"));
  // A component holds the kind of its model a second time, and no row may disagree with the model
  // itself.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "CompleteSet" c JOIN "Model" m ON
      m."IdModel" = c."CmplIdModel" WHERE m."ModlKind" <> c."ModelKind")"))
                .toInt(),
            0);
  // It reads like a real organisation: no caption repeats its kind ("Телефон
  // телефон"), no two people share a name or a login.
  QSqlQuery Q = Db->Execute(QStringLiteral(
      R"(SELECT k."ShortName", k."KindName", v."DevcName" FROM "DeviceUnit" v
          JOIN "Kind" k ON k."IdKind" = v."DevcIdKind")"));
  // Column 0 is the short name and 1 the full one. An empty string counts as a prefix of any text,
  // so a kind with either name empty would fail here as well.
  while (Q.next()) {
    const QString Name = Q.value(2).toString().toLower();
    for (int I : {0, 1})
      EXPECT_FALSE(Name.startsWith(Q.value(I).toString().toLower()))
          << Q.value(I).toString().toStdString() << " " << Name.toStdString();
  }
  // GROUP BY puts NULLs into one group, so two people without a login would count as a repeat too.
  for (const char* Column : {"Name", "Login"})
    EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM (SELECT "%1" FROM "User" GROUP BY
        "%1" HAVING COUNT(*) > 1) d)")
                        .arg(QLatin1String(Column)))
                  .toInt(),
              0)
        << Column;
  // The register is full by now, so a second filling must be refused.
  EXPECT_THROW(DemoData::Fill(*Db), EDatabaseError);
}

TEST_P(Data, ScaleRegisterHasTheAskedShape) {
  // Each number multiplies the one before: 20 departments, 20 × 5 = 100 workplaces, 100 × 3 = 300
  // devices, 300 × 2 = 600 components.
  DemoData::FillScale(*Db, {20, 5, 3, 2});
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Department")")).toInt(), 20);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "Workplace")")).toInt(), 100);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "DeviceUnit")")).toInt(), 300);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "CompleteSet")")).toInt(), 600);
  auto Tree = Open("LoadTree");
  // 20 + 100 + 300 = 420: the tree has a row for each department, workplace and device, and none
  // for the components.
  EXPECT_EQ(Tree->RecordCount(), 420);
  Tree->Locate("Caption", QStringLiteral("ПК Устройство 0007-05-03"));
  EXPECT_EQ(Tree->FieldByName("Kind")->AsString(), QStringLiteral("V"));
}
