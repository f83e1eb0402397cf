// The network computers' and users' procedures: the computers with network
// names, the cards, their removal, the domain import and the sheets.
#include "FieldType.h"
#include "ServerFixture.h"

using Network = TServerTest;
VX_INSTANTIATE_ENGINES(Network);

TEST_P(Network, ComputersAndCardsWithTheirWorkplaces) {
  const int Pc = Kind(QStringLiteral("ПК"));
  const int Dep = Department(QStringLiteral("ОИТ"));
  const int Wp = Workplace(Dep, QStringLiteral("Бухгалтер"));
  const int Other = Workplace(Dep, QStringLiteral("Склад"));
  const int User =
      Add("User", "ID", {"Login", "Domain", "Name", "AddName", "Pass"},
          {QStringLiteral("petrov"), QStringLiteral("CORP"), QStringLiteral("Петров Пётр"),
           QStringLiteral("Иванович"), QStringLiteral("2345")});
  // This card has no domain and no workplace. It must still appear among the cards, which is why
  // two are expected below.
  Add("User", "ID", {"Login", "Name"}, {QStringLiteral("adm"), QStringLiteral("Админ")});
  Db->Execute(QStringLiteral(
                  R"(UPDATE "Workplace" SET "User" = ?, "Phone" = '3-22' WHERE "IdWorkplace" = ?)"),
              {User, Wp});
  // BUH-01 is created before A-SKLAD, so the order by name expected below differs from the order
  // of insertion. The third device gets no network name and must not be listed.
  const int B = Device(Wp, Pc, QStringLiteral("ПК бухгалтера"));
  const int A = Device(Other, Pc, QStringLiteral("ПК склада"));
  Device(Other, Pc, QStringLiteral("без имени"));
  Db->Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "Domain" = ? WHERE "IdDevice" = ?)"),
              {QStringLiteral("BUH-01"), B});
  Db->Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "Domain" = ? WHERE "IdDevice" = ?)"),
              {QStringLiteral("A-SKLAD"), A});

  auto Nodes = Open("GridNodeList");
  ASSERT_EQ(Nodes->RecordCount(), 2) << "only the named ones";
  EXPECT_EQ(Nodes->FieldByName("Domain")->AsString(), QStringLiteral("A-SKLAD")) << "by name";
  // The с before the last letter of this field name is Cyrillic. The same name typed in Latin
  // letters is a different string, so copy it and do not retype it.
  EXPECT_EQ(Nodes->FieldByName(QStringLiteral("IDWorkplaсe"))->AsInteger(), Other);
  Nodes->Next();
  EXPECT_EQ(Nodes->FieldByName("Phone")->AsString(), QStringLiteral("3-22"));
  // The user is found through the workplace where the computer stands. Device A stands at a
  // workplace with no user, so its list is empty.
  EXPECT_EQ(Open("GridNodeUserList", {B})->FieldByName("Pass")->AsString(), QStringLiteral("2345"));
  EXPECT_EQ(Open("GridNodeUserList", {A})->RecordCount(), 0);

  auto Cards = Open("GridDomainUser");
  ASSERT_EQ(Cards->RecordCount(), 2);
  // The card is looked up by key, so the test does not depend on the order of the list. Its name
  // joins Name and AddName with a space.
  ASSERT_TRUE(Cards->Locate(QStringLiteral("ID"), User));
  EXPECT_EQ(Cards->FieldByName("Name")->AsString(), QStringLiteral("Петров Пётр Иванович"));
  EXPECT_EQ(Cards->FieldByName("Workplace")->AsString(), QStringLiteral("Бухгалтер"));
  EXPECT_EQ(Cards->FieldByName("WorkplaceID")->AsInteger(), Wp);

  // Removal hides the card from both lists but leaves its row in the table. The import relies on
  // that row to recognise the account and not add it again.
  Run("IgnoreDomainUser", {User});
  EXPECT_EQ(Open("GridDomainUser")->RecordCount(), 1) << "removed from the list";
  EXPECT_EQ(Open("GridNodeUserList", {B})->RecordCount(), 0);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "User")")).toInt(), 2) << "kept";
}

TEST_P(Network, TheImportMatchesAccountsWhateverTheirCase) {
  TDataSet P;
  P.SetConnection(Db);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("CheckDomainUser;1"));
  // The command is shared by the calls, so all three inputs are set each time; otherwise a value
  // from the previous call would stay. The answer comes back in the output parameter @RS.
  auto Check = [&](const QString& Domain, const QString& Login, const QString& Name) {
    P.Parameters().ParamByName(QStringLiteral("@DM")).SetValue(Domain);
    P.Parameters().ParamByName(QStringLiteral("@US")).SetValue(Login);
    P.Parameters().ParamByName(QStringLiteral("@UN")).SetValue(Name);
    P.ExecProc();
    return P.Parameters().ParamByName(QStringLiteral("@RS")).Value().toString();
  };
  // The answer writes the domain in capitals and the login in small letters, whichever case was
  // passed in.
  const QString Corp = QStringLiteral("CORP\\ivanov: ");
  // The cases run in order on one register, and each needs the state left by the one before: the
  // card is added, found twice in other cases, then renamed. An empty name, as in the third,
  // leaves the stored one alone.
  struct {
    const char *Domain, *Login, *Name, *Answer;
  } Cases[] = {
      {"corp", "Ivanov", "Иванов Иван", "добавлена (Иванов Иван)"},
      {"CORP", "ivanov", "Иванов Иван", "без изменений"},
      {"Corp", "IVANOV", "", "без изменений"},
      {"CORP", "ivanov", "Иванов-Петров Иван",
       "имя изменено: «Иванов Иван» → «Иванов-Петров Иван»"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(
        Check(QString::fromUtf8(C.Domain), QString::fromUtf8(C.Login), QString::fromUtf8(C.Name)),
        Corp + QString::fromUtf8(C.Answer));
  // Four calls in different letter cases have to end in a single card.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "User")")).toInt(), 1);
  const int Id = Value(QStringLiteral(R"(SELECT "ID" FROM "User")")).toInt();
  EXPECT_TRUE(Value(QStringLiteral(R"(SELECT "DomainSource" FROM "User")")).toBool());

  // A card made by hand is the domain's from its first import on; a
  // removed one is not brought back.
  const int Hand =
      Add("User", "ID", {"Login", "Domain", "Name"},
          {QStringLiteral("Сидоров"), QStringLiteral("CORP"), QStringLiteral("Сидоров")});
  // A Cyrillic login shows that matching is not limited to ASCII letters, the only ones SQLite's
  // built-in lower() changes. The answer says nothing changed, yet DomainSource is set on the
  // card.
  EXPECT_EQ(Check(QStringLiteral("corp"), QStringLiteral("СИДОРОВ"), QString()),
            QStringLiteral("CORP\\сидоров: без изменений"));
  EXPECT_TRUE(Value(QStringLiteral(R"(SELECT "DomainSource" FROM "User" WHERE "ID" = ?)"), {Hand})
                  .toBool());
  Run("IgnoreDomainUser", {Id});
  EXPECT_EQ(Check(QStringLiteral("CORP"), QStringLiteral("ivanov"), QStringLiteral("Новое имя")),
            Corp + QStringLiteral("пропущена: карточка удалена из списка"));
  // At 26 letters the login is one over the limit. It is skipped and not cut, since a shortened
  // login would name another account.
  EXPECT_EQ(Check(QStringLiteral("CORP"), QString(26, QLatin1Char('a')), QString()),
            QStringLiteral("CORP\\%1: пропущена: имя учётной записи длиннее 25 знаков")
                .arg(QString(26, QLatin1Char('a'))));
  // Two cards remain, the imported one and the one made by hand: neither skipped call added a row.
  // The name passed for the removed card was not stored either.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "User")")).toInt(), 2);
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT "Name" FROM "User" WHERE "ID" = ?)"), {Id}).toString(),
            QStringLiteral("Иванов-Петров Иван"));
}

// A display name longer than its column is cut between characters: the
// database holds valid text (SQLite stored half an emoji, PostgreSQL "?").
TEST_P(Network, TheImportCutsLongNamesBetweenCharacters) {
  TDataSet P;
  P.SetConnection(Db);
  P.SetCommandType(cmdStoredProc);
  P.SetCommandText(QStringLiteral("CheckDomainUser;1"));
  const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const QString Accented = QString::fromUtf8("\xD0\xB5\xCC\x81");
  // The limit is 100 code points. 99 letters and two emoji make 101, so one emoji goes and the
  // stored text has 100. 99 letters and an accented one make 101 too, as the accent is a code
  // point of its own; a cut at 100 would part it from its letter, so both go and 99 remain.
  const struct {
    const char* Login;
    QString Name, Stored;
  } Cases[] = {
      {"emoji", QString(99, u'я') + Emoji + Emoji, QString(99, u'я') + Emoji},
      {"accent", QString(99, u'я') + Accented, QString(99, u'я')},
  };
  for (const auto& C : Cases) {
    P.Parameters().ParamByName(QStringLiteral("@DM")).SetValue(QStringLiteral("CORP"));
    P.Parameters().ParamByName(QStringLiteral("@US")).SetValue(QString::fromUtf8(C.Login));
    P.Parameters().ParamByName(QStringLiteral("@UN")).SetValue(C.Name);
    P.ExecProc();
    const QString Stored =
        Value(QStringLiteral(R"(SELECT "Name" FROM "User" WHERE "Login" = ?)"),
              {QString::fromUtf8(C.Login)})
            .toString();
    EXPECT_EQ(Stored, C.Stored) << C.Login;
    // The database counts characters, while the size of a QString counts UTF-16 units: the stored
    // emoji name is 100 by the first and 101 by the second. TextLength has to agree with the
    // database.
    EXPECT_EQ(Value(QStringLiteral(R"(SELECT length("Name") FROM "User" WHERE "Login" = ?)"),
                    {QString::fromUtf8(C.Login)})
                  .toInt(),
              TextLength(C.Stored))
        << C.Login << ": the database counts what was meant";
  }
}

TEST_P(Network, ASheetIsMadeOnceFromTheDefault) {
  const int User = Add("User", "ID", {"Login"}, {QStringLiteral("petrov")});
  EXPECT_EQ(Open("GridUserInstall", {User})->RecordCount(), 0);
  // The second call for the same user must add nothing, and neither may the third, whose key
  // belongs to no card.
  Run("UserInstallInsert", {User});
  Run("UserInstallInsert", {User});
  Run("UserInstallInsert", {User + 100});
  auto Sheet = Open("GridUserInstall", {User});
  const int Lines = Value(QStringLiteral(R"(SELECT COUNT(*) FROM "UserInstallDefault")")).toInt();
  // Without a lower bound the comparisons below would also pass on an empty default sheet.
  ASSERT_GE(Lines, 20);
  EXPECT_EQ(Sheet->RecordCount(), Lines) << "once";
  // The count here is over all users, so lines made for the unknown key would show up even though
  // the user's own sheet looks right.
  EXPECT_EQ(Value(QStringLiteral(R"(SELECT COUNT(*) FROM "UserInstall")")).toInt(), Lines);
  QStringList Headings;
  // The loop reads the sheet in the order it is returned, so the list of headings checks their
  // sequence as well as their names. A new sheet starts with no line done.
  for (Sheet->First(); !Sheet->Eof(); Sheet->Next()) {
    EXPECT_FALSE(Sheet->FieldByName("Done")->AsBoolean());
    EXPECT_EQ(Sheet->FieldByName("User")->AsInteger(), User);
    if (Sheet->FieldByName("Title")->AsBoolean())
      Headings.append(Sheet->FieldByName("Name")->AsString());
  }
  EXPECT_EQ(Headings, (QStringList{QStringLiteral("Операционная система"),
                                   QStringLiteral("Учётная запись"), QStringLiteral("Почта"),
                                   QStringLiteral("Офисные программы"), QStringLiteral("Принтеры"),
                                   QStringLiteral("Сетевые диски"), QStringLiteral("Завершение")}));
}
