// GridSearch over the whole register.
#include "SearchIndexes.h"
#include "ServerFixture.h"

#include <QSet>
#include <functional>
#include <map>
#include <tuple>

using Search = TServerTest;
VX_INSTANTIATE_ENGINES(Search);

namespace {

// The numbers from the first "?" to the second, as the rows of q(n).
const char* const Numbers = R"((
        WITH RECURSIVE s(n) AS (SELECT CAST(? AS INTEGER) UNION ALL
        SELECT n + 1 FROM s WHERE n < CAST(? AS INTEGER))
        SELECT n FROM s) q)";

// Entries of the model at the device (Null: in store), numbered From to To:
// the number (Column) is the prefix and the entry's count.
void AddEntries(TConnection& Db, const QVariant& Device, int Model, const char* Column,
                const QString& Prefix, int From, int To) {
  Db.Execute(QStringLiteral(R"(INSERT INTO "CompleteSet" ("CmplIdDevice", "ModelKind",
        "CmplIdModel", "%1")
      SELECT ?, (SELECT "ModlKind" FROM "Model" WHERE "IdModel" = ?), ?, ? || n FROM %2)")
                 .arg(QLatin1String(Column), QLatin1String(Numbers)),
             {Device, Model, Model, Prefix, From, To});
}

} // namespace

TEST_P(Search, FindsEverythingInPlacementOrderWithCaseAndYoIgnored) {
  const int Dep = Department(QStringLiteral("Отдел Ёлки"));
  Db->Execute(
      QStringLiteral(
          R"(UPDATE "Department" SET "Synonym" = '100% план_A\b' WHERE "IdDepartment" = ?)"),
      {Dep});
  const int User = Add("User", "ID", {"Login", "Name"},
                       {QStringLiteral("petrov"), QStringLiteral("Петров Пётр")});
  const int Wp = Add("Workplace", "IdWorkplace", {"WrkpIdDepartment", "WrkpName", "Phone", "User"},
                     {Dep, QStringLiteral("Бухгалтер"), QStringLiteral("3-22"), User});
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Dev = Device(Wp, Pc, QStringLiteral("ёлочный ПК"));
  const int Ram = Kind(QStringLiteral("Оперативная память"), "H");
  const int Part = Component(Dev, Model(Ram, QStringLiteral("Kingston DDR4")));
  Db->Execute(
      QStringLiteral(
          R"(UPDATE "CompleteSet" SET "NumberManufact" = 'SN"ЁЖ-77' WHERE "IdComponent" = ?)"),
      {Part});

  auto Hits = [&](const QString& Text) {
    QStringList R;
    auto P = Open("GridSearch", {Text});
    for (P->First(); !P->Eof(); P->Next())
      R.append(P->FieldByName("Kind")->AsString() +
               QString::number(P->FieldByName("ID")->AsInteger()));
    return R;
  };
  const QString D = QStringLiteral("D%1").arg(Dep), W = QStringLiteral("W%1").arg(Wp),
                V = QStringLiteral("V%1").arg(Dev), H = QStringLiteral("H%1").arg(Part);
  EXPECT_EQ(Hits(QStringLiteral("ЕЛК")), QStringList{D}) << "ё as е, capitals as small";
  EXPECT_EQ(Hits(QStringLiteral("ёлоч")), QStringList{V});
  EXPECT_EQ(Hits(QStringLiteral("пётр")), QStringList{W}) << "the user's name";
  EXPECT_EQ(Hits(QStringLiteral("3-22")), QStringList{W}) << "the telephone";
  EXPECT_EQ(Hits(QStringLiteral("kingston")), QStringList{H}) << "the model's name";
  EXPECT_EQ(Hits(QStringLiteral("оперативная")), QStringList{H}) << "the kind's name";
  EXPECT_EQ(Hits(QStringLiteral("\"ёж-7")), QStringList{H}) << "a quote is text";
  EXPECT_EQ(Hits(QStringLiteral("0% п")), QStringList{D}) << "percent is text";
  EXPECT_EQ(Hits(QStringLiteral("н_A")), QStringList{D}) << "underscore is text";
  EXPECT_EQ(Hits(QStringLiteral("A\\b")), QStringList{D}) << "backslash is text";
  EXPECT_EQ(Hits(QStringLiteral("%%%")), QStringList{});
  EXPECT_EQ(Hits(QStringLiteral("ПК")), (QStringList{V})) << "two characters: read whole";
  EXPECT_EQ(Hits(QStringLiteral("   ")), QStringList{});
  auto All = Open("GridSearch", {QStringLiteral("е")});
  EXPECT_EQ(All->FieldByName("Kind")->AsString(), QStringLiteral("D")) << "placement order";
  auto Entry = Open("GridSearch", {QStringLiteral("ЁЖ-77")});
  EXPECT_EQ(Entry->FieldByName("Model")->AsInteger(),
            Value(QStringLiteral(R"(SELECT "CmplIdModel" FROM "CompleteSet")")).toInt());
  EXPECT_TRUE(Entry->FieldByName("Document")->IsNull());
}

TEST_P(Search, AtMostAThousandHitsAndTheCallerIsTold) {
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")),
                       Kind(QStringLiteral("ПК")), QStringLiteral("ПК-1"));
  const int M = Model(Kind(QStringLiteral("ОЗУ"), "H"), QStringLiteral("DDR4"));
  AddEntries(*Db, V, M, "NumberManufact", QStringLiteral("сер-"), 1, 1001);
  TDataSet P;
  P.SetConnection(Db);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("GridSearch;1"));
  P.Parameters().ParamByName(QStringLiteral("@P")).SetValue(QStringLiteral("СЕР-"));
  P.Open();
  EXPECT_EQ(P.RecordCount(), 1000);
  EXPECT_TRUE(P.Parameters().ParamByName(QStringLiteral("@More")).Value().toBool());
  P.Close();
  P.Parameters().ParamByName(QStringLiteral("@P")).SetValue(QStringLiteral("сер-1001"));
  P.Open();
  EXPECT_EQ(P.RecordCount(), 1);
  EXPECT_FALSE(P.Parameters().ParamByName(QStringLiteral("@More")).Value().toBool());
}

// With more than a few thousand matching entries the search walks the
// register in placement order and stops early; its first 1,000 must be the
// first 1,000 of the whole order: entries without a device, then departments,
// workplaces and devices each in their display order (none of which is the
// order of their keys here).
TEST_P(Search, ManyHitsAreTheFirstOfThePlacementOrder) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int M = Model(Kind(QStringLiteral("ОЗУ"), "H"), QStringLiteral("DDR4"));
  auto Entries = [&](const QVariant& Device, int Count) {
    AddEntries(*Db, Device, M, "NumberManufact", QStringLiteral("зап-"), 1, Count);
  };
  // The devices by (department's order, workplace's order, name): the last
  // holds thousands, the others a hundred each.
  std::map<std::tuple<int, int, QString>, int> Devices;
  for (int Order : {2, 1}) {
    const int Dep = Department(QStringLiteral("Отдел %1").arg(Order));
    Db->Execute(
        QStringLiteral(R"(UPDATE "Department" SET "DprtOrder" = ? WHERE "IdDepartment" = ?)"),
        {Order, Dep});
    for (int Place : {2, 1}) {
      const int Wp = Workplace(Dep, QStringLiteral("Комната %1").arg(Place));
      Db->Execute(
          QStringLiteral(R"(UPDATE "Workplace" SET "WrkpOrder" = ? WHERE "IdWorkplace" = ?)"),
          {Place, Wp});
      for (const QString& Name : {QStringLiteral("Узел Б"), QStringLiteral("узел а")})
        Devices[{Order, Place, Name.toLower()}] = Device(Wp, Pc, Name);
    }
  }
  for (const auto& [Place, V] : Devices)
    Entries(V, V == Devices.rbegin()->second ? 5000 : 100);
  Entries(QVariant(), 3);
  QList<int> Expected;
  auto Keys = [&](const QString& Where, const QVariant& Device) {
    QSqlQuery Q = Db->Execute(
        QStringLiteral(R"(SELECT "IdComponent" FROM "CompleteSet" WHERE %1 ORDER BY "IdComponent")")
            .arg(Where),
        Device.isValid() ? QVariantList{Device} : QVariantList{});
    while (Q.next() && Expected.size() < 1000)
      Expected.append(Q.value(0).toInt());
  };
  Keys(QStringLiteral(R"("CmplIdDevice" IS NULL)"), QVariant());
  for (const auto& [Place, V] : Devices)
    Keys(QStringLiteral(R"("CmplIdDevice" = ?)"), V);

  for (const QString& Text : {QStringLiteral("АП"), QStringLiteral("зАп-")}) {
    TDataSet P;
    P.SetConnection(Db);
    P.SetCommandType(cmdStoredProc);
    P.SetCommandText(QStringLiteral("GridSearch;1"));
    P.Parameters().ParamByName(QStringLiteral("@P")).SetValue(Text);
    P.Open();
    QList<int> Found;
    for (P.First(); !P.Eof(); P.Next())
      Found.append(P.FieldByName(QStringLiteral("ID"))->AsInteger());
    EXPECT_EQ(Found, Expected) << Text.toStdString();
    EXPECT_TRUE(P.Parameters().ParamByName(QStringLiteral("@More")).Value().toBool());
  }
}

// Workplaces and devices are put in placement order with their names
// whole, whether a few of them hold the text or more than the search reads
// unordered (5,200 of each here): two departments, the first created shown
// second, each with 2,600 workplaces shown in the reverse order of their
// keys, each with one device.
TEST_P(Search, ManyWorkplacesAndDevicesComeInPlacementOrder) {
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int PerDepartment = 2600;
  std::map<std::pair<int, int>, std::pair<int, int>> Places; // (orders) → (workplace, device)
  for (int Order : {2, 1}) {
    const int Dep = Department(QStringLiteral("Отдел %1").arg(Order));
    Db->Execute(
        QStringLiteral(R"(UPDATE "Department" SET "DprtOrder" = ? WHERE "IdDepartment" = ?)"),
        {Order, Dep});
    Db->Execute(
        QStringLiteral(R"(INSERT INTO "Workplace" ("WrkpIdDepartment", "WrkpName", "WrkpOrder")
        SELECT ?, 'Место ' || n, ? - n FROM %1)")
            .arg(QLatin1String(Numbers)),
        {Dep, PerDepartment, 1, PerDepartment});
    Db->Execute(
        QStringLiteral(R"(INSERT INTO "DeviceUnit" ("DevcIdWorkplace", "DevcIdKind", "DevcName")
        SELECT "IdWorkplace", ?, 'Узел места' || substr("WrkpName", 6) FROM "Workplace"
        WHERE "WrkpIdDepartment" = ?)"),
        {Pc, Dep});
    QSqlQuery Q = Db->Execute(QStringLiteral(R"(SELECT w."WrkpOrder", w."IdWorkplace", v."IdDevice"
        FROM "Workplace" w JOIN "DeviceUnit" v ON v."DevcIdWorkplace" = w."IdWorkplace"
        WHERE w."WrkpIdDepartment" = ?)"),
                              {Dep});
    while (Q.next())
      Places[{Order, Q.value(0).toInt()}] = {Q.value(1).toInt(), Q.value(2).toInt()};
  }
  auto Hits = [&](const QString& Text, bool More) {
    QStringList R;
    auto P = Open("GridSearch", {Text});
    for (P->First(); !P->Eof(); P->Next())
      R.append(P->FieldByName("Kind")->AsString() +
               QString::number(P->FieldByName("ID")->AsInteger()) + QLatin1Char(' ') +
               P->FieldByName("Name")->AsString());
    EXPECT_EQ(P->Parameters().ParamByName(QStringLiteral("@More")).Value().toBool(), More)
        << Text.toStdString();
    return R;
  };
  // The hits expected in placement order: each workplace's number in its
  // name tells whether it and its device hold the text.
  auto Expected = [&](const std::function<bool(const QString&)>& Holds, bool Workplaces,
                      bool Devices) {
    QStringList R;
    for (const auto& [Orders, Keys] : Places) {
      const QString Number = QString::number(PerDepartment - Orders.second);
      if (!Holds(Number)) continue;
      const QString Workplace = QStringLiteral("Место ") + Number;
      if (Workplaces)
        R.append(
            QStringLiteral("W%1 %2 — Отдел %3").arg(Keys.first).arg(Workplace).arg(Orders.first));
      if (Devices)
        R.append(
            QStringLiteral("V%1 ПК Узел места %2 — %3").arg(Keys.second).arg(Number, Workplace));
    }
    return R.mid(0, 1000);
  };
  auto Starts = [](const char* Prefix) {
    return [Prefix](const QString& N) { return N.startsWith(QLatin1String(Prefix)); };
  };
  auto Any = [](const QString&) { return true; };
  EXPECT_EQ(Hits(QStringLiteral("место 25"), false), Expected(Starts("25"), true, false));
  EXPECT_EQ(Hits(QStringLiteral("места 25"), false), Expected(Starts("25"), false, true));
  EXPECT_EQ(Hits(QStringLiteral("МЕСТО 1"), true), Expected(Starts("1"), true, false));
  EXPECT_EQ(Hits(QStringLiteral("места 1"), true), Expected(Starts("1"), false, true));
  EXPECT_EQ(Hits(QStringLiteral("Мест"), true), Expected(Any, true, true));
  EXPECT_EQ(Hits(QStringLiteral("ст"), true), Expected(Any, true, true));
  // The kind's short name that every device's row shows.
  EXPECT_EQ(Hits(QStringLiteral("пк"), true), Expected(Any, false, true));
}

// Where many entries' numbers hold the same letters ("Инв1…"), the text
// index is asked only for the rest of the fragment and the whole of it
// is checked on the rows that brings: a row that holds the rest alone is no
// hit, and every row that holds the whole is.
TEST_P(Search, AFragmentMostRowsPartlyHoldFindsExactlyTheWholeMatches) {
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")),
                       Kind(QStringLiteral("ПК")), QStringLiteral("ПК-1"));
  const int M = Model(Kind(QStringLiteral("ОЗУ"), "H"), QStringLiteral("DDR4"));
  AddEntries(*Db, V, M, "CmplNumber", QStringLiteral("Инв"), 100, 999);
  const int Decoy = Component(V, M);
  Db->Execute(
      QStringLiteral(R"(UPDATE "CompleteSet" SET "CmplNumber" = 'Хв125' WHERE "IdComponent" = ?)"),
      {Decoy});
  Db->Execute(QStringLiteral(R"(ANALYZE "CompleteSet")"));
  if (GetParam() == engPostgreSQL) {
    // The server's sample of the texts shows "нв1" in a ninth of the rows,
    // "в12" in a ninetieth.
    const TBoundSql Match = Db->BackEnd().TextMatch(*Db, SearchIndexes().Entries,
                                                    QStringLiteral("c"), QStringLiteral("НВ12"));
    EXPECT_EQ(Match.Binds, (QVariantList{QStringLiteral("%в12%"), QStringLiteral("нв12")}));
  }
  auto P = Open("GridSearch", {QStringLiteral("НВ12")});
  QSet<QString> Found;
  for (P->First(); !P->Eof(); P->Next())
    Found.insert(P->FieldByName("Name")->AsString().section(QLatin1Char('/'), 1));
  QSet<QString> Expected;
  for (int N = 120; N < 130; ++N)
    Expected.insert(QStringLiteral(" Инв%1 — ПК-1").arg(N));
  EXPECT_EQ(Found, Expected);
}
