// Schema version 9: a card's account (domain in capitals, "\", account name in
// small letters) kept as a key by a trigger on every write and indexed, so
// that the domain import finds an account's card without reading every card.
// The cards' passwords are kept sealed (a marker, the nonce and the sealed
// text in base64), longer than the passwords themselves: their columns widen
// where the engine holds a text to its declared size.
#include "Schema.h"

#include "Connection.h"

#include <QSqlQuery>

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
  const struct {
    const char* Name;
    int Size;
  } Secrets[] = {{"Pass", 20}, {"MailPass", 50}, {"SkypePass", 50}};
  if (Db.Engine() == engPostgreSQL) {
    for (const auto& C : Secrets)
      R.append(QStringLiteral(R"(ALTER TABLE "User" ALTER COLUMN "%1" TYPE %2)")
                   .arg(QLatin1String(C.Name), D.TypeName(ftString, 200)));
  } else {
    // SQLite keeps a text to its size by a check written into the table's
    // definition, which it cannot alter: the definition is edited in place,
    // SQLite's own way for a change that leaves the stored rows as they are,
    // and the schema's version moves on so that every connection rereads it.
    // This comes before the version's other changes, which move it further.
    QString Sql = QStringLiteral(R"(UPDATE sqlite_schema SET sql = )");
    QString Edit = QStringLiteral("sql");
    for (const auto& C : Secrets)
      Edit = QStringLiteral(R"(replace(replace(%1, '"%2" VARCHAR(%3)', '"%2" VARCHAR(200)'),
          'length("%2") <= %3)', 'length("%2") <= 200)'))")
                 .arg(Edit, QLatin1String(C.Name))
                 .arg(C.Size);
    QSqlQuery V = Db.Execute(QStringLiteral("PRAGMA schema_version"));
    const int Version = V.next() ? V.value(0).toInt() : 0;
    R = QStringList{QStringLiteral("PRAGMA writable_schema = ON"),
                    Sql + Edit + QStringLiteral(R"( WHERE type = 'table' AND name = 'User')"),
                    QStringLiteral("PRAGMA writable_schema = OFF"),
                    QStringLiteral("PRAGMA schema_version = %1").arg(Version + 1)} +
        R;
  }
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
