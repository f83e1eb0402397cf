// Schema version 9: a card's account (domain in capitals, "\", account name in
// small letters) kept as a key by a trigger on every write and indexed, so
// that the domain import finds an account's card without reading every card.
// The cards' passwords are kept sealed (a marker, the nonce and the sealed
// text in base64), longer than the passwords themselves: their columns widen
// where the engine holds a text to its declared size.
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV9(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  auto Key = [&](const QString& Row) {
    return QStringLiteral(R"(%1 || '\' || %2)")
        .arg(D.Upper(Row + QStringLiteral(R"("Domain")")),
             D.Lower(Row + QStringLiteral(R"("Login")")));
  };
  QStringList R{
      QStringLiteral(R"(ALTER TABLE "User" ADD COLUMN "AccountKey" %1)")
          .arg(D.TypeName(ftString, 80)),
      QStringLiteral(R"(UPDATE "User" SET "AccountKey" = %1)").arg(Key(QString())),
      QStringLiteral(R"(CREATE INDEX "User_Account" ON "User" ("AccountKey"))"),
  };
  // The widening comes before the version's other changes: on an engine
  // that edits the table's definition in place, they move the schema further.
  R = D.WidenTextColumns(Db, QStringLiteral("User"),
                         {{QStringLiteral("Pass"), 20},
                          {QStringLiteral("MailPass"), 50},
                          {QStringLiteral("SkypePass"), 50}},
                         200) +
      R;
  const QString New = Key(QStringLiteral("NEW."));
  R.append(D.TriggerText({QStringLiteral("User_accountkey"),
                          QStringLiteral("User"),
                          {{TTrigger::Insert, {}, {}, New},
                           {TTrigger::Update,
                            {QStringLiteral("Domain"), QStringLiteral("Login")},
                            {},
                            New}},
                          QStringLiteral("AccountKey"),
                          QStringLiteral("ID")}));
  return R;
}
