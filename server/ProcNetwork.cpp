// The network computers and the users' cards: the computers with network
// names, the cards with their workplaces, the removal of a card, the import
// of a domain's accounts and the configuration sheets.
#include "ProcHelpers.h"

namespace {

// CheckDomainUser: one account of a domain, as the import hands it over.
// The card it matches has the same domain and account name, letter case
// ignored (Cyrillic too). Without one, a card is made from the domain's
// data; a card removed from the list (IgnoreDomainUser) is left alone, so a
// removed person does not come back with the next import; a matching card
// takes the full name the domain gives (when it gives one) and is marked as
// the domain's. @RS: the one line of the import's log.
void CheckDomainUser(TProcContext& X) {
  const TBackEnd& D = X.Connection().BackEnd();
  const QString Domain = X.ParamText(QStringLiteral("@DM")).trimmed().toUpper();
  const QString Login = X.ParamText(QStringLiteral("@US")).trimmed().toLower();
  const QString Name = TextLeft(X.ParamText(QStringLiteral("@UN")).trimmed(), 100);
  const QString Account = Domain + QLatin1Char('\\') + Login;
  auto Answer = [&](const QString& Text) {
    X.SetParam(QStringLiteral("@RS"), TextLeft(Account + QStringLiteral(": ") + Text, 200));
  };
  if (Domain.isEmpty() || Login.isEmpty()) {
    Answer(QStringLiteral("пропущена: нет домена или имени учётной записи"));
    return;
  }
  if (TextLength(Login) > 25) {
    Answer(QStringLiteral("пропущена: имя учётной записи длиннее 25 знаков"));
    return;
  }
  // The account's key, kept on every card by the database (schema version 9).
  QSqlQuery Q = X.Exec(
      QStringLiteral(R"(SELECT "ID", "Name", "Ignored", "DomainSource" FROM "User"
                                          WHERE "AccountKey" = %1 || '\' || %2 ORDER BY "ID")")
          .arg(D.Upper(QStringLiteral("?")), D.Lower(QStringLiteral("?"))),
      {Domain, Login});
  if (!Q.next()) {
    X.Exec(QStringLiteral(R"(INSERT INTO "User" ("Login", "Domain", "Name", "DomainSource")
                             VALUES (?, ?, ?, %1))")
               .arg(D.BooleanLiteral(true)),
           {Login, Domain, Name.isEmpty() ? QVariant() : QVariant(Name)});
    Answer(Name.isEmpty() ? QStringLiteral("добавлена")
                          : QStringLiteral("добавлена (%1)").arg(Name));
    return;
  }
  const int Id = Q.value(0).toInt();
  const QString Was = Q.value(1).toString();
  if (Q.value(2).toBool()) {
    Answer(QStringLiteral("пропущена: карточка удалена из списка"));
    return;
  }
  const bool Rename = !Name.isEmpty() && Name != Was;
  if (Rename || !Q.value(3).toBool())
    X.Exec(QStringLiteral(R"(UPDATE "User" SET "Name" = COALESCE(?, "Name"), "DomainSource" = %1
                             WHERE "ID" = ?)")
               .arg(D.BooleanLiteral(true)),
           {Rename ? QVariant(Name) : QVariant(), Id});
  Answer(Rename ? QStringLiteral("имя изменено: «%1» → «%2»").arg(Was, Name)
                : QStringLiteral("без изменений"));
}

// IgnoreDomainUser: the card leaves the users' list and stays out of later
// imports. It is kept, with its workplaces, so that nothing that named it is
// lost.
void IgnoreDomainUser(TProcContext& X) {
  X.Exec(QStringLiteral(R"(UPDATE "User" SET "Ignored" = %1 WHERE "ID" = ?)")
             .arg(X.Connection().BackEnd().BooleanLiteral(true)),
         {X.ParamInt(QStringLiteral("@ID"), -1)});
}

// UserInstallInsert: the card's configuration sheet made from the default
// lines, once; a card that has a sheet, or does not exist, is left as it is.
void UserInstallInsert(TProcContext& X) {
  const int User = X.ParamInt(QStringLiteral("@US"), -1);
  X.Exec(QStringLiteral(R"(INSERT INTO "UserInstall" ("User", "Line", "Title", "Name", "Done")
      SELECT u."ID", t."Line", t."Title", t."Name", %1
      FROM "UserInstallDefault" t CROSS JOIN "User" u
      WHERE u."ID" = ? AND NOT EXISTS (SELECT 1 FROM "UserInstall" i WHERE i."User" = u."ID")
      ORDER BY t."Line")")
             .arg(X.Connection().BackEnd().BooleanLiteral(false)),
         {User});
}

} // namespace

void RegisterNetworkProcedures() {
  // GridNodeList: the devices that have a network name, by that name, with
  // their workplace and its telephone.
  DefineQuery("GridNodeList", {},
              {{"ID", ftInteger, 0, R"(v."IdDevice")"},
               {"Workplace", ftString, 50, R"(w."WrkpName")"},
               {"Phone", ftString, 15, R"(w."Phone")"},
               {"Domain", ftString, 50, R"(v."Domain")"},
               {"IDWorkplaсe", ftInteger, 0, R"(w."IdWorkplace")"}},
              R"(FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
                 WHERE v."Domain" IS NOT NULL ORDER BY v."Domain", v."IdDevice")");
  // GridNodeUserList: the card of the computer's workplace, unless removed.
  DefineQuery("GridNodeUserList", {In("@ID", ftInteger)},
              {{"ID", ftInteger, 0, R"(u."ID")"},
               {"Login", ftString, 25, R"(u."Login")"},
               {"Name", ftString, 100, R"(u."Name")"},
               {"Pass", ftString, 50, R"(u."Pass")"}},
              R"(FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
                 JOIN "User" u ON u."ID" = w."User"
                 WHERE v."IdDevice" = ? AND NOT u."Ignored")");
  // GridDomainUser: the cards not removed, by account name, each with the
  // first workplace that names it (by the workplaces' order).
  DefineQuery("GridDomainUser", {},
              {{"ID", ftInteger, 0, R"(u."ID")"},
               {"Login", ftString, 25, R"(u."Login")"},
               {"Domain", ftString, 20, R"(u."Domain")"},
               {"Name", ftString, 251,
                R"(CASE WHEN u."AddName" IS NULL THEN u."Name"
                   ELSE COALESCE(u."Name" || ' ', '') || u."AddName" END)"},
               {"Workplace", ftString, 50, R"(w."WrkpName")"},
               {"Phone", ftString, 15, R"(w."Phone")"},
               {"Pass", ftString, 50, R"(u."Pass")"},
               {"AddName", ftString, 150, R"(u."AddName")"},
               {"EMail", ftString, 50, R"(u."EMail")"},
               {"MailPass", ftString, 50, R"(u."MailPass")"},
               {"WorkplaceID", ftInteger, 0, R"(w."IdWorkplace")"},
               {"EMailGroup", ftString, 50, R"(u."EMailGroup")"},
               {"SkypeLogin", ftString, 50, R"(u."SkypeLogin")"},
               {"SkypePass", ftString, 50, R"(u."SkypePass")"}},
              R"(FROM "User" u LEFT JOIN "Workplace" w ON w."IdWorkplace" = (
                   SELECT f."IdWorkplace" FROM "Workplace" f WHERE f."User" = u."ID"
                   ORDER BY COALESCE(f."WrkpOrder", 0), f."IdWorkplace" LIMIT 1)
                 WHERE NOT u."Ignored"
                 ORDER BY u."Login", u."ID")");
  Define("IgnoreDomainUser", {In("@ID", ftInteger)}, {}, true, &IgnoreDomainUser);
  Define("CheckDomainUser",
         {In("@DM", ftString, 20), In("@US", ftString, 50), In("@UN", ftString, 100),
          InOut("@RS", ftString, 200)},
         {}, true, &CheckDomainUser);
  // GridUserInstall: the lines of a card's configuration sheet in order.
  DefineQuery("GridUserInstall", {In("@US", ftInteger)},
              {{"ID", ftInteger},
               {"Line", ftInteger},
               {"Title", ftBoolean},
               {"Name", ftString, 150},
               {"Done", ftBoolean},
               {"User", ftInteger}},
              R"(FROM "UserInstall" WHERE "User" = ? ORDER BY "Line", "ID")");
  Define("UserInstallInsert", {In("@US", ftInteger)}, {}, true, &UserInstallInsert);
}
