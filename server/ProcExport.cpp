// The whole register in the import's form: a row per object, "Объект"
// saying which, catalogues before what uses them and every place before
// what stands in it, so that importing the rows into an empty register
// makes the same register again. Every value is written as the import reads
// it: days DD.MM.YYYY, flags "да"/"нет", a department as its path.
#include "Import.h"
#include "ProcHelpers.h"
#include "RowReader.h"

#include <functional>

namespace {

// Gathers the register's objects, one query for each sort of object, into a single flat table
// whose columns are the import's fields. TExport holds that table: Query matches a statement's
// column aliases to fields and appends its rows, and Rows hands the table over at the end.
// ExportRegister makes the calls in dependency order, so the sequence of calls is the sequence of
// rows in the result. Departments supplies the path texts, which must reach SetPaths before the
// first query that has a "Department" column.
class TExport {
public:
  // One text column per import field, in the order of Import::Fields; Query relies on the first of
  // them being the one that names the object.
  explicit TExport(TProcContext& X) : FX(X), FD(X.Connection().BackEnd()) {
    for (const Import::TField& F : Import::Fields())
      FRows.Columns.append(Col(F.Name, ftMemo));
  }

  QString Day(const char* Column) const { return FD.DayText(QLatin1String(Column)); }
  // NULL is tested first because CASE treats an unknown condition as not met: without that branch
  // an unset flag would come out as 'нет' instead of staying NULL.
  static QString Flag(const char* Column) {
    return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL WHEN %1 THEN 'да' ELSE 'нет' END")
        .arg(QLatin1String(Column));
  }

  // Each row of the query as an object; its columns are named by field, and
  // a column "Department" holds a department's key, written as its path.
  void Query(const char* Object, const QString& Sql) {
    TRowReader Q(FX.Connection(), Sql, {});
    // The field of each query column is looked up once, before the rows are read; an alias that is
    // no import field stops the export here, even if the query has no rows.
    QList<qsizetype> At;
    for (int I = 0; I < Q.ColumnCount(); ++I)
      At.append(Index(Q.ColumnName(I)));
    while (Q.Next()) {
      const size_t Start = FRows.Values.size();
      // A new row is a block of null strings at the end of the flat list, so fields the query does
      // not name stay null. With 40 columns and 3 rows stored, Start is 120 and the field at index
      // 5 goes to 125.
      FRows.Values.resize(Start + size_t(FRows.Columns.size()), QString());
      FRows.Values[Start] = QString::fromUtf8(Object);
      for (int I = 0; I < At.size(); ++I) {
        QString T = Q.Text(I);
        if (FRows.Columns[At[I]].Name == u"Department" && !T.isEmpty()) T = FPaths.value(T.toInt());
        FRows.Values[Start + size_t(At[I])] = T;
      }
    }
  }

  void SetPaths(QHash<int, QString> Paths) { FPaths = std::move(Paths); }
  // Moves the table out, so it has to be called once, after the last Query.
  TResultSet Rows() { return std::move(FRows); }

private:
  qsizetype Index(const QString& Name) const {
    for (qsizetype I = 0; I < FRows.Columns.size(); ++I)
      if (FRows.Columns[I].Name == Name) return I;
    throw EDatabaseError(QStringLiteral("Выгрузка: нет поля %1.").arg(Name));
  }

  TProcContext& FX;
  const TBackEnd& FD;
  TResultSet FRows;
  QHash<int, QString> FPaths;
};

// The path of every department, "Отдел › Подотдел"; and the keys, parents first.
QHash<int, QString> Departments(TProcContext& X, QList<int>& Order) {
  QSqlQuery Q = X.Exec(QStringLiteral(
      R"(SELECT "IdDepartment", "DprtIdHigher", "DprtName" FROM "Department" ORDER BY "IdDepartment")"));
  QHash<int, std::pair<int, QString>> Rows;
  QList<int> Keys;
  while (Q.next()) {
    // A NULL higher department reads as 0, which PathOf takes to mean there is none.
    Rows.insert(Q.value(0).toInt(), {Q.value(1).toInt(), Q.value(2).toString()});
    Keys.append(Q.value(0).toInt());
  }
  QHash<int, QString> Paths;
  QHash<int, int> Depth;
  // Builds a path by asking for the parent's first, and stores each result so that a parent of
  // many children is worked out once. With key 4 "Отдел" at the top and key 2 "Склад" under it,
  // asking for 2 gives "Отдел › Склад" at depth 1 and leaves 4 stored at depth 0. A higher key
  // that is not in the table counts as none.
  const std::function<QString(int, int)> PathOf = [&](int Id, int Level) -> QString {
    if (Paths.contains(Id)) return Paths.value(Id);
    const auto& [Higher, Name] = Rows.value(Id);
    // A loop of higher departments would never end: it ends at its start.
    const bool Up = Higher > 0 && Rows.contains(Higher) && Level < 100;
    const QString P = Up ? PathOf(Higher, Level + 1) + QStringLiteral(" › ") + Name : Name;
    Paths.insert(Id, P);
    // Relies on the recursive call above having stored the parent's depth already.
    Depth.insert(Id, Up ? Depth.value(Higher) + 1 : 0);
    return P;
  };
  for (int Id : Keys)
    PathOf(Id, 0);
  Order = Keys;
  // Sorting by depth puts a parent first even when its key is the larger: keys 2 and 4 of the
  // example become 4, 2. The sort is stable, so departments of equal depth stay in key order.
  std::stable_sort(Order.begin(), Order.end(),
                   [&](int A, int B) { return Depth.value(A) < Depth.value(B); });
  return Paths;
}

// ExportRegister: the register's objects as rows of the import's fields.
void ExportRegister(TProcContext& X) {
  TExport E(X);
  E.Query("торговая марка",
          QStringLiteral(R"(SELECT "Name" AS "Trademark" FROM "Trademark" ORDER BY "ID")"));
  E.Query("фирма", QStringLiteral(R"(SELECT c."ClntNameFull" AS "Producer",
      c."ClntNameShort" AS "ProducerShort", t."Name" AS "Trademark" FROM "Client" c
      LEFT JOIN "Trademark" t ON t."ID" = c."Trademark" ORDER BY c."IdClient")"));
  // The name goes to one of two fields: 'D' fills "DeviceKind" and leaves "ComponentKind" NULL,
  // other classes do the reverse.
  E.Query("тип", QStringLiteral(R"(SELECT CASE "KindType" WHEN 'D' THEN 'устройства'
        WHEN 'H' THEN 'комплектующие' WHEN 'M' THEN 'материалы' ELSE 'программы' END AS "KindClass",
      CASE WHEN "KindType" = 'D' THEN "KindName" END AS "DeviceKind",
      CASE WHEN "KindType" <> 'D' THEN "KindName" END AS "ComponentKind",
      "ShortName" AS "KindShort", "KindOrder", "KindImage" FROM "Kind" ORDER BY "IdKind")"));
  E.Query("вид документа", QStringLiteral(R"(SELECT "Name" AS "DocKind", "ID" AS "DocKindCode"
      FROM "DocKind" ORDER BY "ID")"));
  E.Query("модель", QStringLiteral(R"(SELECT k."KindName" AS "ComponentKind",
      m."ModlName" AS "Model", m."ModlNumber" AS "ModelNumber",
      m."ModlParametersValue" AS "Parameters", m."ModlNote" AS "ModelNote",
      %1 AS "ModelNameOnly", m."ModlWeight" AS "ModelWeight", f."ClntNameFull" AS "Producer"
      FROM "Model" m JOIN "Kind" k ON k."IdKind" = m."ModlKind"
      LEFT JOIN "Client" f ON f."IdClient" = m."ModlIdProducer" ORDER BY m."IdModel")")
                        .arg(TExport::Flag(R"(m."ModlNameOnly")")));
  E.Query("документ", QStringLiteral(R"(SELECT k."Name" AS "DocKind", d."DocNumber",
      %1 AS "DocDate", f."ClntNameFull" AS "Supplier", d."Note" AS "DocNote" FROM "Document" d
      JOIN "DocKind" k ON k."ID" = d."DocKind" LEFT JOIN "Client" f ON f."IdClient" = d."DocClient"
      ORDER BY d."IdDocument")")
                          .arg(E.Day(R"(d."DocDate")")));

  // Departments parents first; the rest name theirs by its path.
  QList<int> Order;
  E.SetPaths(Departments(X, Order));
  QStringList Keys;
  for (int Id : Order)
    Keys.append(QString::number(Id));
  // One query in the parents-first order: the keys in it, their place in it.
  QString Rank = QStringLiteral("CASE \"IdDepartment\"");
  // For the order 4, 2 this builds CASE "IdDepartment" WHEN 4 THEN 0 WHEN 2 THEN 1 END.
  for (qsizetype I = 0; I < Keys.size(); ++I)
    Rank += QStringLiteral(" WHEN %1 THEN %2").arg(Keys[I]).arg(I);
  Rank += QStringLiteral(" END");
  // With no departments the CASE would have no WHEN branch, which is not valid SQL, so the query
  // is left out.
  if (!Keys.isEmpty())
    E.Query("подразделение", QStringLiteral(R"(SELECT "IdDepartment" AS "Department",
        "Synonym" AS "DepartmentSynonym", "DprtOrder" AS "DepartmentOrder" FROM "Department"
        ORDER BY %1)")
                                 .arg(Rank));
  E.Query("рабочее место", QStringLiteral(R"(SELECT w."WrkpIdDepartment" AS "Department",
      w."WrkpName" AS "Workplace", w."Synonym" AS "WorkplaceSynonym",
      w."WrkpOrder" AS "WorkplaceOrder", w."Phone", u."Name" AS "User", u."Login"
      FROM "Workplace" w LEFT JOIN "User" u ON u."ID" = w."User" ORDER BY w."IdWorkplace")"));
  // Shared by the device and component queries, so both must use the aliases w, k and v for the
  // workplace, the device's kind and the device.
  const QString Device = QStringLiteral(R"(w."WrkpIdDepartment" AS "Department",
      w."WrkpName" AS "Workplace", k."KindName" AS "DeviceKind", v."DevcName" AS "DeviceName",
      v."DevcNumber" AS "ItNumber")");
  E.Query("устройство",
          QStringLiteral(R"(SELECT %1, v."Domain" AS "NetworkName",
      v."Depreciation", v."Used", %2 AS "PreventionNeed", %3 AS "Prevention",
      %4 AS "PreventionExpress", %5 AS "Printing", v."DevcDescription" AS "Description",
      %6 AS "OnLine" FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      JOIN "Kind" k ON k."IdKind" = v."DevcIdKind" ORDER BY v."IdDevice")")
              .arg(Device, TExport::Flag(R"(v."PreventionNeed")"), E.Day(R"(v."Prevention")"),
                   TExport::Flag(R"(v."PreventionExpress")"), TExport::Flag(R"(v."DevcPrinting")"),
                   TExport::Flag(R"(v."OnLine")")));
  // The left joins keep components that stand in no device or came with no document; their place
  // and document fields are then NULL. Here mk is the component's own kind, while k is the kind of
  // its device.
  E.Query("комплектующее",
          QStringLiteral(R"(SELECT %1, mk."KindName" AS "ComponentKind",
      m."ModlName" AS "Model", f."ClntNameFull" AS "Producer", c."NumberManufact" AS "Serial",
      c."NumberSeller", c."CmplNumber", %2 AS "DateManufact", %3 AS "DateSeller", c."Warranty",
      %4 AS "DateSet", dk."Name" AS "DocKind", t."DocNumber", %5 AS "DocDate",
      s."ClntNameFull" AS "Supplier", c."DocumentPosition" AS "Position", c."Price"
      FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
      JOIN "Kind" mk ON mk."IdKind" = m."ModlKind"
      LEFT JOIN "Client" f ON f."IdClient" = m."ModlIdProducer"
      LEFT JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
      LEFT JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
      LEFT JOIN "Document" t ON t."IdDocument" = c."DocumentId"
      LEFT JOIN "DocKind" dk ON dk."ID" = t."DocKind"
      LEFT JOIN "Client" s ON s."IdClient" = t."DocClient" ORDER BY c."IdComponent")")
              .arg(Device, E.Day(R"(c."DateManufact")"), E.Day(R"(c."DateSeller")"),
                   E.Day(R"(c."CmplDateSet")"), E.Day(R"(t."DocDate")")));
  X.SetResult(E.Rows());
}

} // namespace

void RegisterExportProcedures() {
  // Built from the same list as TExport's columns, so the declaration and the returned rows stay
  // in step.
  QList<TColumnDef> Columns;
  for (const Import::TField& F : Import::Fields())
    Columns.append(Col(F.Name, ftMemo));
  Define("ExportRegister", {}, Columns, false, &ExportRegister);
}
