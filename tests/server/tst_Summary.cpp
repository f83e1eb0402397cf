// The summary's warranty list: exactly the warranties that the lists reckon
// to end within the window, soonest first, whole or a page at a time, and
// counted alike.
#include "ServerFixture.h"

#include <QDateTime>

using Summary = TServerTest;
VX_INSTANTIATE_ENGINES(Summary);

TEST_P(Summary, WarrantiesEndingInTheWindowAsTheListsReckonThem) {
  const int Pc = Kind(QStringLiteral("Системный блок"));
  const int Ram = Kind(QStringLiteral("ОЗУ"), "H");
  const int V = Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад")), Pc,
                       QStringLiteral("ПК-1"));
  const int M = Model(Ram, QStringLiteral("DDR4"));
  const int Doc = Add("Document", "IdDocument", {"DocKind", "DocNumber", "DocDate"},
                      {"N", "5", QDate(2024, 1, 31).startOfDay()});
  // Sold on the days around the ends of January and February of a leap
  // year, at midday too, with warranties of one month, a year and 13
  // months; and unsold ones, reckoned from the document or the installation.
  struct TEntry {
    QVariant Months, Sold, Document, Installed;
  };
  QList<TEntry> Entries;
  for (QDate Day(2024, 1, 27); Day <= QDate(2024, 3, 2); Day = Day.addDays(1))
    for (int Months : {1, 12, 13})
      Entries.append({Months, Day.startOfDay().addSecs(Day.day() % 2 ? 0 : 12 * 3600), {}, {}});
  Entries.append({1, {}, Doc, QDate(2023, 5, 5).startOfDay()});   // the document's day
  Entries.append({12, {}, {}, QDate(2024, 2, 29).startOfDay()});  // the installation's
  Entries.append({12, {}, Doc, QDate(2024, 2, 29).startOfDay()}); // the document first
  Entries.append({0, QDate(2024, 2, 29).startOfDay(), {}, {}});   // no warranty
  Entries.append({{}, QDate(2024, 2, 29).startOfDay(), {}, {}});
  Db->BeginTrans();
  for (const TEntry& E : Entries)
    Db->Execute(QStringLiteral(R"(UPDATE "CompleteSet" SET "Warranty" = ?, "DateSeller" = ?,
                                  "DocumentId" = ?, "CmplDateSet" = ? WHERE "IdComponent" = ?)"),
                {E.Months, E.Sold, E.Document, E.Installed, Component(V, M)});
  Db->CommitTrans();
  // Every entry's end as the model's list shows it.
  std::vector<std::pair<QDate, int>> Ends;
  auto Set = Open("GridModelSet", {M});
  for (Set->First(); !Set->Eof(); Set->Next())
    if (!Set->FieldByName("Warranty")->IsNull())
      Ends.emplace_back(Set->FieldByName("Warranty")->AsDateTime().date(),
                        Set->FieldByName("IdComponent")->AsInteger());
  std::sort(Ends.begin(), Ends.end());

  // Windows at the ends of months, of a day and of several.
  for (const auto& [Today, Days] : {std::pair{QDate(2024, 2, 29), 0},
                                    {QDate(2024, 2, 28), 1},
                                    {QDate(2025, 2, 28), 0},
                                    {QDate(2025, 2, 27), 4},
                                    {QDate(2024, 3, 30), 3},
                                    {QDate(2025, 3, 31), 2},
                                    {QDate(2024, 1, 1), 90}}) {
    SCOPED_TRACE(Today.toString(Qt::ISODate).toStdString() + " +" + std::to_string(Days));
    QVariantList Keys, KeyDays;
    for (const auto& [End, Key] : Ends)
      if (End >= Today && End <= Today.addDays(Days)) {
        Keys << Key;
        KeyDays << End;
      }
    QVariantList Listed, ListedDays;
    auto All = Open("SummaryWarranty", {QVariant(Today), Days});
    for (All->First(); !All->Eof(); All->Next()) {
      Listed << All->FieldByName("ID")->AsInteger();
      ListedDays << All->FieldByName("Day")->AsDateTime().date();
    }
    EXPECT_EQ(Listed, Keys);
    EXPECT_EQ(ListedDays, KeyDays);
    EXPECT_EQ(
        Open("SummaryWarrantyCount", {QVariant(Today), Days})->FieldByName("Items")->AsInteger(),
        Keys.size());
    // Pages of 7 make up the same list, and a page past the end is empty.
    QVariantList Paged;
    for (int From = 0; From <= Keys.size(); From += 7) {
      auto Page = Open("SummaryWarranty", {QVariant(Today), Days, From, 7});
      EXPECT_LE(Page->RecordCount(), 7);
      for (Page->First(); !Page->Eof(); Page->Next())
        Paged << Page->FieldByName("ID")->AsInteger();
    }
    EXPECT_EQ(Paged, Keys);
  }
  EXPECT_FALSE(Ends.empty());
}
