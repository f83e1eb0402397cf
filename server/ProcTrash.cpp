// "Удалённые": the deleted objects the register keeps, and their return.
#include "ProcHelpers.h"
#include "SqlText.h"
#include "Trash.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Trash::TObject;
using Trash::TReference;

struct TKept {
  int Id = 0;
  QString Table, Key, Name, Row, Parts;
  const TObject* Object = nullptr;
};

TKept ReadKept(TProcContext& X, int Id) {
  QSqlQuery Q = X.Exec(QStringLiteral(R"(SELECT "TrsTable", "TrsKey", "TrsObject", "TrsRow",
      "TrsParts" FROM "Trash" WHERE "IdTrash" = ?)"),
                       {Id});
  if (!Q.next())
    Refuse(QStringLiteral("Этой записи больше нет среди удалённых: срок её хранения истёк."));
  TKept K{Id,
          Q.value(0).toString(),
          Q.value(1).toString(),
          Q.value(2).toString(),
          Q.value(3).toString(),
          Q.value(4).toString(),
          nullptr};
  K.Object = Trash::ObjectOf(K.Table);
  if (!K.Object) Refuse(QStringLiteral("Удалённые записи этого вида не восстанавливаются."));
  return K;
}

QVariant KeyValue(const TObject& O, const QString& Key) {
  return O.TextKey ? QVariant(Key) : QVariant(Key.toLongLong());
}

bool Exists(TProcContext& X, const char* Table, const char* Key, const QVariant& Value) {
  return FirstValue(X,
                    QStringLiteral(R"(SELECT 1 FROM "%1" WHERE "%2" = ?)")
                        .arg(QLatin1String(Table), QLatin1String(Key)),
                    {Value})
      .isValid();
}

QString Quoted(const TBackEnd& D, const QStringList& Columns, const QString& Prefix = {}) {
  QStringList R;
  for (const QString& C : Columns)
    R << Prefix + D.QuoteName(C);
  return R.join(QStringLiteral(", "));
}

// The values of some columns of the kept row.
QVariantList KeptValues(TProcContext& X, const TKept& K, const QStringList& Columns) {
  if (Columns.isEmpty()) return {};
  QSqlQuery Q = X.Exec(X.Connection().BackEnd().RowsFromJson(K.Table, Columns),
                       {QString(QLatin1Char('[') + K.Row + QLatin1Char(']'))});
  QVariantList R;
  if (Q.next())
    for (int I = 0; I < Columns.size(); ++I)
      R << Q.value(I);
  return R;
}

// Where the object stood, and whether that place is still there.
struct TPlace {
  QVariant Value;
  bool Gone = false;
};

TPlace PlaceOf(TProcContext& X, const TKept& K) {
  const TReference& P = K.Object->Place;
  if (!P.Column) return {};
  TPlace R{KeptValues(X, K, {QLatin1String(P.Column)}).value(0), false};
  // A department at the top names itself as its higher one.
  const bool Own = QLatin1String(P.Table) == K.Table && R.Value.toString() == K.Key;
  R.Gone = !R.Value.isNull() && !Own && !Exists(X, P.Table, P.Key, R.Value);
  return R;
}

QString PlaceRefusal(const TObject& O) {
  switch (O.PlaceLetter) {
  case 'D':
    return QStringLiteral("Подразделения, где было это, больше нет: выберите новое место.");
  case 'W':
    return QStringLiteral("Рабочего места, где было устройство, больше нет: выберите новое.");
  default:
    return QStringLiteral("Устройства, в котором был компонент, больше нет: выберите новое.");
  }
}

// A name from the trash for an entry that is gone, or its kind's name.
QString GoneName(TProcContext& X, const TReference& R, const QVariant& Value) {
  const QVariant Name = FirstValue(X, QStringLiteral(R"(SELECT "TrsObject" FROM "Trash"
      WHERE "TrsTable" = ? AND "TrsKey" = ? ORDER BY "IdTrash" DESC)"),
                                   {QLatin1String(R.Table), Value.toString()});
  return Name.isValid() ? Name.toString() : QString::number(Value.toLongLong());
}

// DeletedList: the objects in the trash, newest first: each object's latest
// delete, while it is not back; with @Count, a page from the @From-th.
void DeletedList(TProcContext& X) {
  const TBackEnd& D = X.Connection().BackEnd();
  QString Sql = QStringLiteral(R"(
      SELECT t."IdTrash", t."TrsTime", t."TrsUser", t."TrsKind", t."TrsObject" FROM "Trash" t
      WHERE NOT EXISTS (SELECT 1 FROM "Trash" n WHERE n."TrsTable" = t."TrsTable"
          AND n."TrsKey" = t."TrsKey" AND n."IdTrash" > t."IdTrash")
        AND NOT %1
      ORDER BY t."IdTrash" DESC)")
                    .arg(Trash::ObjectIsBack(D, QStringLiteral("t")));
  QVariantList Binds;
  AddPage(X, Sql, Binds);
  X.SetResult(X.Exec(Sql, Binds));
}

// DeletedPlace: where the kept object @ID stood: the kind of place (@Letter,
// empty for an object without one), whether that place is gone, and
// whether the object may stand nowhere.
void DeletedPlace(TProcContext& X) {
  const TKept K = ReadKept(X, X.ParamInt(QStringLiteral("@ID")));
  const TPlace P = PlaceOf(X, K);
  X.SetParam(QStringLiteral("@Letter"),
             K.Object->PlaceLetter ? QString(QLatin1Char(K.Object->PlaceLetter)) : QString());
  X.SetParam(QStringLiteral("@Gone"), P.Gone);
  X.SetParam(QStringLiteral("@Optional"), K.Object->PlaceOptional);
}

// The place of the return: the one the user chose (@Place; 0 for none where
// the object may stand nowhere), else the old one, which must be there.
QVariant ChosenPlace(TProcContext& X, const TKept& K, const TPlace& Old) {
  const TObject& O = *K.Object;
  if (X.ParamIsNull(QStringLiteral("@Place"))) {
    if (Old.Gone) Refuse(PlaceRefusal(O));
    return Old.Value;
  }
  const int Place = X.ParamInt(QStringLiteral("@Place"));
  if (Place == 0 && O.PlaceOptional) return QVariant(QMetaType(QMetaType::Int));
  if (!Exists(X, O.Place.Table, O.Place.Key, Place))
    Refuse(QStringLiteral("Выбранного места нет в реестре: выберите другое."));
  return Place;
}

void RestoreParts(TProcContext& X, const TKept& K, const QVariant& Key) {
  const TBackEnd& D = X.Connection().BackEnd();
  const QJsonObject Parts = QJsonDocument::fromJson(K.Parts.toUtf8()).object();
  for (const Trash::TDependent& P : K.Object->Dependents) {
    const QJsonArray Rows = Parts.value(Trash::PartName(P)).toArray();
    if (Rows.isEmpty()) continue;
    const QString Text = QString::fromUtf8(QJsonDocument(Rows).toJson(QJsonDocument::Compact));
    const QString Table = D.QuoteName(QLatin1String(P.Table)),
                  Column = D.QuoteName(QLatin1String(P.Column)),
                  RowKey = D.QuoteName(QLatin1String(P.Key));
    if (!P.Cascade) {
      // Rows that lost their reference point at the object again, unless
      // they were given another since.
      X.Exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 IN (SELECT r.%3 FROM (%4) r) "
                            "AND %2 IS NULL")
                 .arg(Table, Column, RowKey,
                      D.RowsFromJson(QLatin1String(P.Table), {QLatin1String(P.Key)})),
             {Key, Text});
      continue;
    }
    // The rows the return itself made (its first place, a new card's
    // sheet) give way to those kept.
    X.Exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Table, Column), {Key});
    const QStringList Columns = Trash::Columns(X.Connection(), QLatin1String(P.Table));
    QStringList Select;
    for (const QString& C : Columns) {
      const QString Value = QStringLiteral("r.") + D.QuoteName(C);
      if (P.Loose.Column && C == QLatin1String(P.Loose.Column))
        Select << QStringLiteral(R"(CASE WHEN EXISTS (SELECT 1 FROM "%1" x WHERE x."%2" = %3)
            THEN %3 END)")
                      .arg(QLatin1String(P.Loose.Table), QLatin1String(P.Loose.Key), Value);
      else
        Select << Value;
    }
    X.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4) r")
               .arg(Table, Quoted(D, Columns), Select.join(QStringLiteral(", ")),
                    D.RowsFromJson(QLatin1String(P.Table), Columns)),
           {Text});
  }
}

// RestoreDeleted: puts the kept object @ID back with its key and what went
// with it, where it stood or at @Place. Refused, with nothing changed, when
// it is back already, its key is taken, its place is gone and none was
// chosen, or an entry it names is gone.
void RestoreDeleted(TProcContext& X) {
  const TBackEnd& D = X.Connection().BackEnd();
  const TKept K = ReadKept(X, X.ParamInt(QStringLiteral("@ID")));
  const TObject& O = *K.Object;
  const QVariant Key = KeyValue(O, K.Key);
  if (Exists(X, O.Table, O.Key, Key))
    Refuse(O.TextKey ? QStringLiteral("«%1» не восстановить: код «%2» уже занят другой записью.")
                           .arg(K.Name, K.Key)
                     : QStringLiteral("«%1» уже есть в реестре.").arg(K.Name));
  if (FirstValue(X, QStringLiteral(R"(SELECT 1 FROM "Trash" WHERE "TrsTable" = ?
      AND "TrsKey" = ? AND "IdTrash" > ?)"),
                 {K.Table, K.Key, K.Id})
          .isValid())
    Refuse(QStringLiteral("«%1» удаляли и позже: восстановите последнюю запись.").arg(K.Name));

  QHash<QString, QVariant> Given; // columns whose value the return sets
  const TPlace Old = PlaceOf(X, K);
  if (O.Place.Column) {
    const QVariant Place = ChosenPlace(X, K, Old);
    if (Place != Old.Value) Given.insert(QLatin1String(O.Place.Column), Place);
  }
  QStringList Named;
  for (const TReference& R : O.Refs + O.Loose)
    Named << QLatin1String(R.Column);
  const QVariantList Values = KeptValues(X, K, Named);
  for (int I = 0; I < Named.size(); ++I) {
    const TReference& R = I < O.Refs.size() ? O.Refs[I] : O.Loose[I - O.Refs.size()];
    if (Values.value(I).isNull() || Exists(X, R.Table, R.Key, Values[I])) continue;
    if (I >= O.Refs.size()) {
      Given.insert(Named[I], QVariant(QMetaType(QMetaType::Int)));
      continue;
    }
    Refuse(QStringLiteral("«%1» не восстановить: нет записи «%2», на которую он ссылается. "
                          "Сначала восстановите её.")
               .arg(K.Name, GoneName(X, R, Values[I])));
  }

  // An object that may stand nowhere comes back there first when it gets a
  // new place, and moves to it once its history of places is back: the move
  // is then recorded as any other.
  const QString PlaceColumn = QLatin1String(O.Place.Column ? O.Place.Column : "");
  const bool MovesAfter =
      O.PlaceOptional && Given.contains(PlaceColumn) && !Given.value(PlaceColumn).isNull();
  const QStringList Columns = Trash::Columns(X.Connection(), K.Table);
  QStringList Select;
  QVariantList Binds;
  for (const QString& C : Columns) {
    if (!Given.contains(C)) {
      Select << QStringLiteral("r.") + D.QuoteName(C);
      continue;
    }
    Select << QStringLiteral("CAST(? AS INTEGER)");
    Binds << (MovesAfter && C == PlaceColumn ? QVariant(QMetaType(QMetaType::Int))
                                             : Given.value(C));
  }
  Binds << QString(QLatin1Char('[') + K.Row + QLatin1Char(']'));
  X.Exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4) r")
             .arg(D.QuoteName(K.Table), Quoted(D, Columns), Select.join(QStringLiteral(", ")),
                  D.RowsFromJson(K.Table, Columns)),
         Binds);
  RestoreParts(X, K, Key);
  if (MovesAfter)
    X.Exec(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
            .arg(D.QuoteName(K.Table), D.QuoteName(PlaceColumn), D.QuoteName(QLatin1String(O.Key))),
        {Given.value(PlaceColumn), Key});
  X.SetParam(QStringLiteral("@Object"), K.Name);
}

// RestorePlaces: up to 200 places of a kind (@Letter) whose path holds the
// text @Text (case ignored, "ё" as "е"), for a return to a new place.
void RestorePlaces(TProcContext& X) {
  const TBackEnd& D = X.Connection().BackEnd();
  const QString Letter = X.ParamText(QStringLiteral("@Letter"));
  QString Select;
  if (Letter == u"D")
    Select =
        QStringLiteral(R"(SELECT d."IdDepartment" AS "Id", COALESCE(h."DprtName" || ' › ', '') ||
        d."DprtName" AS "Path" FROM "Department" d LEFT JOIN "Department" h
          ON h."IdDepartment" = d."DprtIdHigher" AND h."IdDepartment" <> d."IdDepartment")");
  else if (Letter == u"W")
    Select = QStringLiteral(
        R"(SELECT w."IdWorkplace" AS "Id", d."DprtName" || ' › ' || w."WrkpName" AS "Path"
        FROM "Workplace" w JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment")");
  else if (Letter == u"V")
    Select = QStringLiteral(
        R"(SELECT v."IdDevice" AS "Id", d."DprtName" || ' › ' || w."WrkpName" || ' › ' ||
        TRIM(COALESCE(k."ShortName", k."KindName") || ' ' || COALESCE(v."DevcName", '')) AS "Path"
        FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
        JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
        JOIN "Kind" k ON k."IdKind" = v."DevcIdKind")");
  else
    Refuse(QStringLiteral("Неизвестный вид места."));
  QString Text = X.ParamText(QStringLiteral("@Text")).trimmed();
  QVariantList Binds;
  QString Sql = QStringLiteral("SELECT * FROM (%1) p").arg(Select);
  if (!Text.isEmpty()) {
    Text.replace(QStringLiteral("ё"), QStringLiteral("е"))
        .replace(QStringLiteral("Ё"), QStringLiteral("Е"));
    Sql += QStringLiteral(R"( WHERE %1 LIKE ? ESCAPE '\')")
               .arg(D.Upper(QStringLiteral(R"(replace(replace(p."Path", 'ё', 'е'), 'Ё', 'Е'))")));
    Binds << ContainsPattern(Text);
  }
  X.SetResult(X.Exec(Sql + QStringLiteral(" LIMIT 200"), Binds));
}

QList<TColumnDef> DeletedColumns() {
  return {Col("IdTrash", ftInteger), Col("TrsTime", ftDateTime), Col("TrsUser", ftString, 128),
          Col("TrsKind", ftString, 30), Col("TrsObject", ftString, 300)};
}

} // namespace

void RegisterTrashProcedures() {
  Define("DeletedList", {In("@From", ftInteger), In("@Count", ftInteger)}, DeletedColumns(), false,
         &DeletedList);
  Define("DeletedPlace",
         {In("@ID", ftInteger), Out("@Letter", ftString, 1), Out("@Gone", ftBoolean),
          Out("@Optional", ftBoolean)},
         {}, false, &DeletedPlace);
  Define("RestoreDeleted",
         {In("@ID", ftInteger), In("@Place", ftInteger), Out("@Object", ftString, 300)}, {}, true,
         &RestoreDeleted);
  Define("RestorePlaces", {In("@Letter", ftString, 1), In("@Text", ftString, 100)},
         {Col("Id", ftInteger), Col("Path", ftString, 300)}, false, &RestorePlaces);
}
