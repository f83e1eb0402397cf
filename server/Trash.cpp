// Which deleted objects are kept, with what went with them, and the
// triggers that keep them.
#include "Trash.h"

#include "Connection.h"
#include "History.h"

#include <QDateTime>

namespace Trash {

// This list drives the rest of the file: Triggers makes one trigger per entry and ObjectIsBack one
// CASE arm, so a table added here gets both. The values fill TObject by position, and a place
// letter of 0 goes with an empty Place.
const QList<TObject>& Objects() {
  static const QList<TObject> List{
      {"Department",
       "IdDepartment",
       false,
       {"DprtIdHigher", "Department", "IdDepartment"},
       'D',
       true,
       {},
       {},
       {}},
      {"Workplace",
       "IdWorkplace",
       false,
       {"WrkpIdDepartment", "Department", "IdDepartment"},
       'D',
       false,
       {},
       {{"User", "User", "ID"}},
       {}},
      {"DeviceUnit",
       "IdDevice",
       false,
       {"DevcIdWorkplace", "Workplace", "IdWorkplace"},
       'W',
       false,
       {{"DevcIdKind", "Kind", "IdKind"}},
       {},
       // The history of places keeps its rows when a device goes.
       {{"ComponentMove", "ID", "IdDevice", false}}},
      {"CompleteSet",
       "IdComponent",
       false,
       {"CmplIdDevice", "DeviceUnit", "IdDevice"},
       'V',
       true,
       {{"ModelKind", "Kind", "IdKind"},
        {"CmplIdModel", "Model", "IdModel"},
        {"DocumentId", "Document", "IdDocument"}},
       {},
       {{"ComponentMove", "ID", "IdComponent", true, {"IdDevice", "DeviceUnit", "IdDevice"}}}},
      {"Model",
       "IdModel",
       false,
       {},
       0,
       false,
       {{"ModlKind", "Kind", "IdKind"}, {"ModlIdProducer", "Client", "IdClient"}},
       {},
       {}},
      {"Client", "IdClient", false, {}, 0, false, {{"Trademark", "Trademark", "ID"}}, {}, {}},
      {"Trademark", "ID", false, {}, 0, false, {}, {}, {}},
      {"Kind", "IdKind", false, {}, 0, false, {}, {}, {}},
      {"Document",
       "IdDocument",
       false,
       {},
       0,
       false,
       {{"DocKind", "DocKind", "ID"}, {"DocClient", "Client", "IdClient"}},
       {},
       {}},
      {"DocKind", "ID", true, {}, 0, false, {}, {}, {}},
      {"User",
       "ID",
       false,
       {},
       0,
       false,
       {},
       {},
       {{"UserInstall", "ID", "User", true}, {"Workplace", "IdWorkplace", "User", false}}},
  };
  return List;
}

// The pointer leads into the static list, so it stays valid and must not be deleted.
const TObject* ObjectOf(const QString& Table) {
  for (const TObject& O : Objects())
    if (Table == QLatin1String(O.Table)) return &O;
  return nullptr;
}

// Generated columns are left out because the database computes them itself and refuses a value
// given for them when the row is put back.
QStringList Columns(TConnection& Db, const QString& Table) {
  QStringList R;
  for (const TColumnInfo& C : Db.BackEnd().Columns(Db, Table))
    if (!C.Generated) R.append(C.Name);
  return R;
}

// The column is part of the name because a table can refer to objects in more than one way:
// "ComponentMove.IdDevice" and "ComponentMove.IdComponent" are different parts. Rows already in
// the trash carry these names, so a changed format would no longer match them.
QString PartName(const TDependent& D) {
  return QLatin1String(D.Table) + QLatin1Char('.') + QLatin1String(D.Column);
}

// The column lists are read from the live database and written into the trigger's text. The tables
// must therefore already have their final columns when this is called.
QList<TTrigger> Triggers(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QList<TTrigger> R;
  for (const TObject& O : Objects()) {
    const QString Table = QLatin1String(O.Table);
    const QString OldKey = QStringLiteral("OLD.") + D.QuoteName(QLatin1String(O.Key));
    QList<QPair<QString, QString>> Parts;
    for (const TDependent& P : O.Dependents) {
      // For a device this selects the "ComponentMove" rows whose "IdDevice" equals OLD."IdDevice".
      // The alias p is the one JsonOfRows is given below, so the two must agree.
      const QString From = QStringLiteral("%1 p WHERE p.%2 = %3")
                               .arg(D.QuoteName(QLatin1String(P.Table)),
                                    D.QuoteName(QLatin1String(P.Column)), OldKey);
      // Rows that go with the object are kept with their columns, since nothing else would hold
      // them. Rows that stay in their table need only their key, enough to find them and restore
      // the reference.
      const QStringList Kept =
          P.Cascade ? Columns(Db, QLatin1String(P.Table)) : QStringList{QLatin1String(P.Key)};
      Parts.append({PartName(P), D.JsonOfRows(QStringLiteral("p"), Kept, From)});
    }
    // The key is cast because "TrsKey" is a text while most of the keys are numbers. The object's
    // name is cut to the 300 characters its column holds, and a missing name becomes an empty
    // text. An object without dependents gets NULL for its parts. The eight values go in together
    // in one pass, so a percent sign inside one of them is not taken for a marker.
    const QString Statement =
        QStringLiteral(R"(INSERT INTO "Trash" ("TrsTime", "TrsUser", "TrsKind", "TrsTable",
      "TrsKey", "TrsObject", "TrsRow", "TrsParts") VALUES (%1, %2, %3, %4, CAST(%5 AS TEXT),
      substr(COALESCE(%6, ''), 1, 300), CAST(%7 AS TEXT), %8);)")
            .arg(D.Now(), D.SessionUser(), TBackEnd::TextLiteral(History::KindOf(Table)),
                 TBackEnd::TextLiteral(Table), OldKey,
                 History::ObjectName(D, Table, QStringLiteral("OLD")),
                 D.JsonOfRow(QStringLiteral("OLD"), Columns(Db, Table)),
                 Parts.isEmpty() ? QStringLiteral("NULL")
                                 : QStringLiteral("CAST(%1 AS TEXT)").arg(D.JsonObject(Parts)));
    TTrigger T{Table + QStringLiteral("_trash"),
               Table,
               {{TTrigger::Delete, {}, {}, Statement}},
               {},
               {},
               true,
               true};
    R.append(T);
  }
  return R;
}

// Alias is pasted in as it stands and must not be o, the name the inner selects give their own
// table. For a row with "TrsTable" 'Client' and "TrsKey" '12' the arm taken looks in "Client" for
// "IdClient" = CAST('12' AS INTEGER); a DocKind key is compared as text. A table not in the list
// gives false.
QString ObjectIsBack(const TBackEnd& D, const QString& Alias) {
  QString Arms;
  for (const TObject& O : Objects()) {
    const QString Key = Alias + QStringLiteral(R"(."TrsKey")");
    // CASE, not AND: a key of another table is never cast.
    Arms += QStringLiteral(" WHEN %1 THEN EXISTS (SELECT 1 FROM %2 o WHERE o.%3 = %4)")
                .arg(TBackEnd::TextLiteral(QLatin1String(O.Table)),
                     D.QuoteName(QLatin1String(O.Table)), D.QuoteName(QLatin1String(O.Key)),
                     O.TextKey ? Key : QStringLiteral("CAST(%1 AS INTEGER)").arg(Key));
  }
  return QStringLiteral(R"((CASE %1."TrsTable"%2 ELSE %3 END))")
      .arg(Alias, Arms, D.BooleanLiteral(false));
}

// KeepDays should be positive: 0 puts the limit at the present moment and would empty the trash of
// all that came before it. With 90, a row exactly at the limit stays, since the comparison is
// strict.
int Purge(TConnection& Db, int KeepDays) {
  // The same moment as the history's purge: an object and its entries go together.
  const QDateTime Before = QDateTime::currentDateTime().addDays(-KeepDays);
  // The returned number comes from the driver's count of affected rows.
  return Db.Execute(QStringLiteral(R"(DELETE FROM "Trash" WHERE "TrsTime" < ?)"), {Before})
      .numRowsAffected();
}

} // namespace Trash
