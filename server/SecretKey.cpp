/*
 * Loads the key that seals the password columns of "User" and decides whether it belongs to the
 * open register. The proof is a known text kept sealed in "SecretCheck": a key that does not open
 * it to that text is refused. Control runs through the one key held by Secrets, which is cleared
 * at the start, set once the file has loaded and cleared again on a refusal. SealClear depends on
 * that key, so it runs after the check has passed.
 */
#include "SecretKey.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Secrets.h"
#include "Transaction.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

// What the check value opens to with the register's own key.
const QString CheckText = QStringLiteral("Vantorix: ключ паролей этой базы данных");
const char* const Columns[] = {"Pass", "MailPass", "SkypePass"};

// Gives "Pass" LIKE 'vx1:%' OR "MailPass" LIKE 'vx1:%' and so on: one column with the marker is
// enough.
QString SealedCondition() {
  QStringList Any;
  for (const char* C : Columns)
    Any << QStringLiteral(R"("%1" LIKE 'vx1:%')").arg(QLatin1String(C));
  return Any.join(QStringLiteral(" OR "));
}

// A stored check value counts as sealed even when no password is, because it already ties the
// register to one key.
bool HoldsSealed(TConnection& Db) {
  QSqlQuery Q = Db.Execute(
      QStringLiteral(R"(SELECT 1 FROM "User" WHERE %1 LIMIT 1)").arg(SealedCondition()));
  if (Q.next()) return true;
  return Db.Execute(QStringLiteral(R"(SELECT 1 FROM "SecretCheck")")).next();
}

QString StoredCheck(TConnection& Db) {
  QSqlQuery Q = Db.Execute(QStringLiteral(R"(SELECT "Sealed" FROM "SecretCheck")"));
  return Q.next() ? Q.value(0).toString() : QString();
}

} // namespace

namespace SecretKey {

TOpened Open(TConnection& Db, const QString& Path, bool MayCreate) {
  TOpened R;
  // A key left from a register opened earlier must not stay in use when one of the early returns
  // below is taken.
  Secrets::SetKey({});
  const bool Sealed = HoldsSealed(Db);
  const QString Hidden = QStringLiteral(" Пароли карточек скрыты, изменить их нельзя.");
  if (Path.isEmpty()) {
    if (Sealed)
      R.Problem = QStringLiteral("Пароли карточек запечатаны, а ключ паролей не указан (параметр "
                                 "KeyFile раздела [Secrets] файла настроек).") +
                  Hidden;
    return R;
  }
  QByteArray Key;
  try {
    // A new key beside passwords sealed with the old one would lose them:
    // a missing key is then said to be missing, never replaced.
    Key = Secrets::LoadKeyFile(Path, MayCreate && !Sealed);
  } catch (const Exception& E) {
    R.Problem = E.Message();
    if (!QFileInfo::exists(Path) && Sealed)
      R.Problem += QStringLiteral(" Пароли в базе данных запечатаны ключом, который лежал там: "
                                  "верните файл ключа; новый ключ не создан, чтобы они не "
                                  "пропали.");
    R.Problem += Hidden;
    return R;
  }
  Secrets::SetKey(Key);
  const QString Check = StoredCheck(Db);
  // With no check value stored yet, the key is accepted as it is and its check value is written
  // below.
  if (!Check.isEmpty() && Secrets::Open(Check) != CheckText) {
    Secrets::SetKey({});
    R.Problem = QStringLiteral("Ключ паролей «%1» не от этой базы данных: ею запечатаны пароли "
                               "другим ключом.")
                    .arg(Path) +
                Hidden;
    return R;
  }
  R.Loaded = true;
  // The check value and the passwords in the clear: together, or neither.
  try {
    TTransaction T(Db);
    if (Check.isEmpty())
      Db.Execute(QStringLiteral(R"(INSERT INTO "SecretCheck" ("Sealed") VALUES (?))"),
                 {Secrets::Seal(CheckText)});
    R.SealedNow = SealClear(Db);
    T.Commit();
  } catch (const EDatabaseError&) {
    // A login that may not write leaves them for one that may.
    R.SealedNow = 0;
  }
  return R;
}

int SealClear(TConnection& Db) {
  TTransaction T(Db);
  int Count = 0;
  for (const char* C : Columns) {
    const QString Column = QLatin1String(C);
    QSqlQuery Q = Db.Execute(
        QStringLiteral(R"(SELECT "ID", "%1" FROM "User" WHERE "%1" IS NOT NULL AND "%1" <> ''
                          AND "%1" NOT LIKE 'vx1:%')")
            .arg(Column));
    QList<std::pair<QVariant, QString>> Clear;
    while (Q.next())
      Clear.append({Q.value(0), Q.value(1).toString()});
    // The rows are read to the end and the query is finished before the first UPDATE, so that no
    // open read stands in the way of writes to the same table.
    Q.finish();
    for (const auto& [Id, Plain] : Clear) {
      // The old text is part of the condition: a password changed since the SELECT no longer
      // matches, the UPDATE touches no row, and the count stays as it was.
      QSqlQuery U = Db.Execute(
          QStringLiteral(R"(UPDATE "User" SET "%1" = ? WHERE "ID" = ? AND "%1" = ?)").arg(Column),
          {Secrets::Seal(Plain), Id, Plain});
      Count += U.numRowsAffected() > 0 ? 1 : 0;
    }
  }
  T.Commit();
  return Count;
}

} // namespace SecretKey
