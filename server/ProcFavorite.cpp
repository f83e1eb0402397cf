// Bookmarks of the placement tree. Each user has their own, listed most
// recently added or called first.
#include "ProcHelpers.h"

namespace {

// ExecFavorite: @R 1 adds the key (a key already there gets the new name),
// 2 records a call, 3 deletes. Adding and calling make the bookmark the first.
// A call of a key the user has no bookmark for changes nothing.
void ExecFavorite(TProcContext& X) {
  const QString User = X.Connection().UserName();
  const QString Key = X.ParamText(QStringLiteral("@KY")).trimmed();
  const int Operation = X.ParamInt(QStringLiteral("@R"));
  if (Key.isEmpty() || Key.size() > 10)
    Refuse(QStringLiteral("Неверный ключ закладки: «%1».").arg(Key));
  // A counter rather than a clock: two bookmarks made in the same second keep their order.
  const int Next =
      FirstValue(X,
                 QStringLiteral(
                     R"(SELECT COALESCE(MAX("Used"), 0) + 1 FROM "Favorite" WHERE "UserName" = ?)"),
                 {User})
          .toInt();
  switch (Operation) {
  case 1: {
    const QVariant Name = X.ParamIsNull(QStringLiteral("@NM"))
                              ? QVariant()
                              : QVariant(TextLeft(X.ParamText(QStringLiteral("@NM")), 100));
    X.Exec(QStringLiteral(R"(
               INSERT INTO "Favorite" ("UserName", "KeyObject", "Name", "Used") VALUES (?, ?, ?, ?)
               ON CONFLICT ("UserName", "KeyObject") DO UPDATE
               SET "Name" = COALESCE(excluded."Name", "Favorite"."Name"), "Used" = excluded."Used")"),
           {User, Key, Name, Next});
    break;
  }
  case 2:
    X.Exec(QStringLiteral(
               R"(UPDATE "Favorite" SET "Used" = ? WHERE "UserName" = ? AND "KeyObject" = ?)"),
           {Next, User, Key});
    break;
  case 3:
    X.Exec(QStringLiteral(R"(DELETE FROM "Favorite" WHERE "UserName" = ? AND "KeyObject" = ?)"),
           {User, Key});
    break;
  default:
    Refuse(QStringLiteral("Неизвестное действие с закладкой (%1).").arg(Operation));
  }
}

} // namespace

void RegisterFavoriteProcedures() {
  // GridFavorite: the user's bookmarks, the latest first.
  DefineQuery("GridFavorite", {},
              {{"ID", ftInteger},
               {"KeyObject", ftString, 10},
               {"Name", ftString, 50, R"(substr("Name", 1, 50))"}},
              R"(FROM "Favorite" WHERE "UserName" = ? ORDER BY "Used" DESC, "ID" DESC)",
              [](TProcContext& X) { return QVariantList{X.Connection().UserName()}; });
  Define("ExecFavorite", {In("@R", ftInteger), In("@KY", ftString, 50), In("@NM", ftString, 100)},
         {}, true, &ExecFavorite);
}
