// The find procedures: a fragment anywhere, letter case ignored in Cyrillic
// and Latin, nothing for a blank text or the dialog's hint.
#include "ServerFixture.h"

using Find = TServerTest;
VX_INSTANTIATE_ENGINES(Find);

// One object of each sort is set up so that every searched field holds a text of its own. A table
// of searches then names the single key each must find.
TEST_P(Find, FragmentsMatchWhatTheHintsAnnounce) {
  const int Dep = Department(QStringLiteral("Бухгалтерия"));
  // The percent sign is there for two cases: "100%" must find it as plain text, and "1_0" must
  // find nothing, though as a LIKE wildcard the underscore would match "100".
  Db->Execute(QStringLiteral(R"(UPDATE "Department" SET "Synonym" = 'финансы, 100% расчёты'
      WHERE "IdDepartment" = ?)"),
              {Dep});
  // Login and name are in different alphabets, so the search in Latin letters can succeed only
  // through the login.
  const int User = Add("User", "ID", {"Login", "Name"},
                       {QStringLiteral("petrova.o"), QStringLiteral("Петрова Ольга")});
  const int W = Add("Workplace", "IdWorkplace", {"WrkpIdDepartment", "WrkpName", "Phone", "User"},
                    {Dep, QStringLiteral("Главный бухгалтер"), QStringLiteral("3-21"), User});
  const int Pc = Kind(QStringLiteral("Системный блок"));
  const int V = Device(W, Pc, QStringLiteral("Рабочая станция ГБ"));
  // Gives the device a text in Latin capitals, found by "buh" in lower case. The device is also
  // found by its kind and by the name of its workplace.
  Db->Execute(
      QStringLiteral(R"(UPDATE "DeviceUnit" SET "Domain" = 'PC-BUH-01' WHERE "IdDevice" = ?)"),
      {V});
  const int Ram = Kind(QStringLiteral("Оперативная Память"), "H");
  const int M = Model(Ram, QStringLiteral("Kingston DDR4"));

  // The long texts that expect 0 are the dialog's hints. They reach the procedure when nothing was
  // typed over them, and must count as no search.
  const struct {
    const char* Procedure;
    const char* Text;
    int Expected; // the key found, or 0 for nothing
  } Cases[] = {
      {"FindDepartment", "БУХГАЛ", Dep},
      {"FindDepartment", "  финансы ", Dep},
      {"FindDepartment", "100%", Dep},
      {"FindDepartment", "1_0", 0},
      {"FindDepartment", "", 0},
      {"FindDepartment", "   ", 0},
      {"FindDepartment", "Наименование, дополнительные названия", 0},
      {"FindWorkplace", "главный", W},
      {"FindWorkplace", "3-21", W},
      {"FindWorkplace", "ПЕТРОВА", W},
      {"FindWorkplace", "Petrova", W},
      {"FindWorkplace", "Наименование, синонимы, телефон, пользователь", 0},
      {"FindDevice", "станция", V},
      {"FindDevice", "buh", V},
      {"FindDevice", "системный", V},
      {"FindDevice", "бухгалтер", V},
      {"FindDevice", "Наименование, рабочее место (расширенный поиск)", 0},
      {"FindKind", "ПАМЯТЬ", Ram},
      {"FindKind", "Наименование", 0},
      {"FindModel", "kingston", M},
      {"FindModel", "принтер", 0},
  };
  for (const auto& C : Cases) {
    const QVariantList Ids = Column(C.Procedure, {QString::fromUtf8(C.Text)}, "ID");
    if (C.Expected == 0) {
      EXPECT_TRUE(Ids.isEmpty()) << C.Procedure << " '" << C.Text << "'";
    } else {
      // The whole list is compared, so a second hit or a repeated row fails just as a missing one
      // does.
      EXPECT_EQ(Ids, QVariantList{C.Expected}) << C.Procedure << " '" << C.Text << "'";
    }
  }
  auto K = Open("FindKind", {QStringLiteral("память")});
  EXPECT_EQ(K->FieldByName("KindType")->AsString(), QStringLiteral("H"));
  // The name found is not the bare "KindName": a kind of type "H" gets a suffix in brackets.
  EXPECT_EQ(K->FieldByName("Name")->AsString(),
            QStringLiteral("Оперативная Память (комплектующие)"));
  // A blank search still opens a dataset with its columns, so a grid bound to it keeps its layout.
  auto Empty = Open("FindWorkplace", {QString()});
  EXPECT_EQ(Empty->FieldByName("Name")->Size(), 250) << "the same columns when nothing is searched";
  auto Md = Open("FindModel", {QStringLiteral("DDR4")});
  EXPECT_EQ(Md->FieldByName("Kind")->AsInteger(), Ram);
  EXPECT_EQ(Md->FieldByName("KindType")->AsString(), QStringLiteral("H"));
}
