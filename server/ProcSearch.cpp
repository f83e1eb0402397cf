// GridSearch: a fragment of text anywhere in the register. It is looked for
// in the names of departments and workplaces (with their other names,
// telephone and user), of devices (with their number and network name) and
// in component entries (their kind, model and numbers), letter case ignored
// (Cyrillic too) and "ё" taken for "е". The rows' own texts are found through
// the text indexes; the names of kinds, models and users, which are few, are
// read whole and bring the rows that name them. Hits come in placement order
// (department, workplace, device, then its entries by class), at most 1,000;
// @More tells that there were more.
#include "ProcHelpers.h"
#include "SearchIndexes.h"

#include <QHash>
#include <algorithm>
#include <tuple>
#include <vector>

namespace {

const int MaxHits = 1000;

struct THit {
  // Placement order: department, workplace, device, class, entry.
  int DprtOrder = 0, Dprt = 0, WrkpOrder = -1, Wrkp = -1;
  QString DevKey;
  int Device = -1;
  QString Class;
  int Entry = -1;
  QString Kind;
  int Id = 0;
  QString Name;
  QVariant Model, Document;

  auto Order() const {
    return std::tie(DprtOrder, Dprt, WrkpOrder, Wrkp, DevKey, Device, Class, Entry);
  }
};

// The ids that a query of a small table gives, as an SQL list of numbers.
QString Ids(TProcContext& X, const QString& Sql, const QVariantList& Binds) {
  QStringList R;
  QSqlQuery Q = X.Exec(Sql, Binds);
  while (Q.next())
    R.append(QString::number(Q.value(0).toInt()));
  return R.isEmpty() ? QStringLiteral("NULL") : R.join(QLatin1Char(','));
}

void Collect(TProcContext& X, const QString& Sql, const QVariantList& Binds,
             std::vector<THit>& Hits) {
  QSqlQuery Q = X.Exec(Sql + QStringLiteral(" LIMIT %1").arg(MaxHits + 1), Binds);
  while (Q.next()) {
    THit H;
    H.DprtOrder = Q.value(0).toInt();
    H.Dprt = Q.value(1).toInt();
    if (!Q.value(3).isNull()) {
      H.WrkpOrder = Q.value(2).toInt();
      H.Wrkp = Q.value(3).toInt();
    }
    if (!Q.value(5).isNull()) {
      H.DevKey = Q.value(4).toString();
      H.Device = Q.value(5).toInt();
    }
    if (!Q.value(7).isNull()) {
      H.Class = Q.value(6).toString();
      H.Entry = Q.value(7).toInt();
    }
    H.Kind = Q.value(8).toString();
    H.Id = Q.value(9).toInt();
    H.Name = Q.value(10).toString();
    H.Model = Q.value(11);
    H.Document = Q.value(12);
    Hits.push_back(std::move(H));
  }
}

const QList<TColumnDef>& SearchColumns() {
  static const QList<TColumnDef> C = {Col("Kind", ftFixedChar, 1), Col("ID", ftInteger),
                                      Col("Name", ftString, 500), Col("Model", ftInteger),
                                      Col("Document", ftInteger)};
  return C;
}

void GridSearch(TProcContext& X) {
  const QString Text = X.ParamText(QStringLiteral("@P")).trimmed().left(250);
  TResultSet R;
  R.Columns = SearchColumns();
  X.SetParam(QStringLiteral("@More"), false);
  if (Text.isEmpty() || Text.contains(QChar(0))) {
    X.SetResult(std::move(R));
    return;
  }
  const TBackEnd& D = X.Connection().BackEnd();
  const TSearchIndexes& I = SearchIndexes();
  const QString Folded = TBackEnd::FoldText(Text);
  // The names of the small tables are read whole, folded as the indexes fold.
  auto Holds = [&](const char* Column) {
    return D.Contains(
        D.Lower(QStringLiteral("replace(replace(COALESCE(%1, ''), 'ё', 'е'), 'Ё', 'Е')")
                    .arg(QLatin1String(Column))));
  };
  const QString Models =
      Ids(X,
          QStringLiteral(R"(SELECT m."IdModel" FROM "Model" m
                            JOIN "Kind" k ON k."IdKind" = m."ModlKind" WHERE %1 OR %2 OR %3)")
              .arg(Holds(R"(m."ModlName")"), Holds(R"(k."KindName")"), Holds(R"(k."ShortName")")),
          {Folded, Folded, Folded});
  const QString Users = Ids(X,
                            QStringLiteral(R"(SELECT "ID" FROM "User" WHERE %1 OR %2)")
                                .arg(Holds(R"("Name")"), Holds(R"("Login")")),
                            {Folded, Folded});

  const auto [InDepartment, DepartmentValue] =
      D.TextMatch(I.Departments, QStringLiteral("d"), Text);
  const auto [InWorkplace, WorkplaceValue] = D.TextMatch(I.Workplaces, QStringLiteral("w"), Text);
  const auto [InDevice, DeviceValue] = D.TextMatch(I.Devices, QStringLiteral("v"), Text);
  const auto [InEntry, EntryValue] = D.TextMatch(I.Entries, QStringLiteral("c"), Text);
  const QString DevKey = D.BinaryOrder(QStringLiteral(R"(v."DevcSortKey")"));

  std::vector<THit> Hits;
  Collect(X,
          QStringLiteral(R"(
      SELECT COALESCE(d."DprtOrder", 0), d."IdDepartment", NULL, NULL, NULL, NULL, NULL, NULL,
        'D', d."IdDepartment", d."DprtName", NULL, NULL
      FROM "Department" d WHERE %1
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment")")
              .arg(InDepartment),
          {DepartmentValue}, Hits);
  Collect(X,
          QStringLiteral(R"(
      SELECT COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", NULL, NULL, NULL, NULL, 'W', w."IdWorkplace",
        w."WrkpName" || ' — ' || d."DprtName" || COALESCE(', тел. ' || w."Phone", '') ||
        COALESCE(', ' || u."Name", ''), NULL, NULL
      FROM "Workplace" w JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      LEFT JOIN "User" u ON u."ID" = w."User"
      WHERE %1 OR w."User" IN (%2)
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace")")
              .arg(InWorkplace, Users),
          {WorkplaceValue}, Hits);
  Collect(X,
          QStringLiteral(R"(
      SELECT COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", v."DevcSortKey", v."IdDevice", NULL, NULL, 'V', v."IdDevice",
        COALESCE(k."ShortName" || ' ', '') || COALESCE(v."DevcName", '') ||
        COALESCE(' № ' || v."DevcNumber", '') || COALESCE(' (' || v."Domain" || ')', '') ||
        ' — ' || w."WrkpName", NULL, NULL
      FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
      WHERE %1
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", %2, v."IdDevice")")
              .arg(InDevice, DevKey),
          {DeviceValue}, Hits);
  Collect(X,
          QStringLiteral(R"(
      SELECT COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", v."DevcSortKey", v."IdDevice", k."KindType", c."IdComponent",
        k."KindType", c."IdComponent",
        k."KindName" || ': ' || COALESCE(m."ModlName", m."ModlNumber", '') ||
        COALESCE(' № ' || c."NumberManufact", '') || COALESCE(' / ' || c."CmplNumber", '') ||
        COALESCE(' — ' || v."DevcName", ''), c."CmplIdModel", c."DocumentId"
      FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
      JOIN "Kind" k ON k."IdKind" = m."ModlKind"
      LEFT JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
      LEFT JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      LEFT JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      WHERE %1 OR c."CmplIdModel" IN (%2)
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", %3, v."IdDevice", k."KindType", c."IdComponent")")
              .arg(InEntry, Models, DevKey),
          {EntryValue}, Hits);

  std::stable_sort(Hits.begin(), Hits.end(),
                   [](const THit& A, const THit& B) { return A.Order() < B.Order(); });
  if (int(Hits.size()) > MaxHits) {
    Hits.resize(MaxHits);
    X.SetParam(QStringLiteral("@More"), true);
  }
  for (const THit& H : Hits)
    R.AddRowAs({H.Kind, H.Id, H.Name.left(500), H.Model, H.Document});
  X.SetResult(std::move(R));
}

} // namespace

void RegisterSearchProcedures() {
  Define("GridSearch", {In("@P", ftString, 250), Out("@More", ftBoolean)}, SearchColumns(), false,
         &GridSearch);
}
