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
#include "RowReader.h"
#include "SearchIndexes.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <tuple>
#include <vector>

namespace {

const int MaxHits = 1000;

// A hit is kept in plain values (a key of -1 is none); the result's values
// are made once, for the hits returned.
struct THit {
  // Placement order: department, workplace, device, class, entry.
  int DprtOrder = 0, Dprt = 0, WrkpOrder = -1, Wrkp = -1;
  QString DevKey;
  int Device = -1;
  QChar Class; // an entry's class; none before every class
  int Entry = -1;
  QChar Kind;
  int Id = 0;
  QString Name, Place; // the place's part is added to the name in the result
  int Model = -1, Document = -1;

  auto Order() const {
    return std::tie(DprtOrder, Dprt, WrkpOrder, Wrkp, DevKey, Device, Class, Entry);
  }
};

// The first character of a one-character column.
QChar Letter(const QString& Text) {
  return Text.isEmpty() ? QChar() : Text.front();
}

// The ids that a query of a small table gives, as an SQL list of numbers (empty for none).
QString Ids(TRowReader& Q) {
  QStringList R;
  while (Q.Next())
    R.append(QString::number(Q.Int(0)));
  return R.join(QLatin1Char(','));
}

TBoundSql Limited(const QString& Sql, const QVariantList& Binds, int Limit) {
  return {Sql + QStringLiteral(" LIMIT %1").arg(Limit), Binds};
}

// " OR Column IN (the ids)", or nothing when there are none: an empty
// alternative would keep the engine from leading with the text index.
QString AnyOf(const QString& Column, const QString& Ids) {
  return Ids.isEmpty() ? QString() : QStringLiteral(" OR %1 IN (%2)").arg(Column, Ids);
}

// The hits of departments, workplaces or devices, each query's rows in the
// columns of the queries below.
void Collect(TRowReader& Q, std::vector<THit>& Hits) {
  auto Key = [&](int Column) { return Q.IsNull(Column) ? -1 : Q.Int(Column); };
  while (Q.Next()) {
    THit H;
    H.DprtOrder = Q.Int(0);
    H.Dprt = Q.Int(1);
    if (!Q.IsNull(3)) {
      H.WrkpOrder = Q.Int(2);
      H.Wrkp = Q.Int(3);
    }
    if (!Q.IsNull(5)) {
      H.DevKey = Q.Text(4);
      H.Device = Q.Int(5);
    }
    if (!Q.IsNull(7)) {
      H.Class = Letter(Q.Text(6));
      H.Entry = Q.Int(7);
    }
    H.Kind = Letter(Q.Text(8));
    H.Id = Q.Int(9);
    H.Name = Q.Text(10);
    H.Model = Key(11);
    H.Document = Key(12);
    Hits.push_back(std::move(H));
  }
}

// The placement order of entries (%1: the devices' sort key).
const char* const EntryOrder = R"(
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", %1, v."IdDevice", k."KindType", c."IdComponent")";

QString KeyList(const QList<int>& Keys) {
  QStringList R;
  R.reserve(Keys.size());
  for (int Key : Keys)
    R.append(QString::number(Key));
  return R.join(QLatin1Char(','));
}

// The columns of an entry's hit, the entry as c with its model m and kind k
// (UTF-8 text: it holds "№").
const char* const EntryColumns = R"(c."IdComponent", c."CmplIdDevice", k."KindType",
        k."KindName" || ': ' || COALESCE(m."ModlName", m."ModlNumber", '') ||
        COALESCE(' № ' || c."NumberManufact", '') || COALESCE(' / ' || c."CmplNumber", ''),
        c."CmplIdModel", c."DocumentId")";

// The hits of the entries that a query of EntryColumns gives, without
// their places yet; an entry already found is not added again.
void EntryRows(TRowReader& E, std::vector<THit>& Found, QSet<int>& Seen) {
  while (E.Next()) {
    const qsizetype Before = Seen.size();
    Seen.insert(E.Int(0));
    if (Seen.size() == Before) continue;
    THit& H = Found.emplace_back();
    H.Entry = H.Id = E.Int(0);
    if (!E.IsNull(1)) H.Device = E.Int(1);
    H.Class = H.Kind = Letter(E.Text(2));
    H.Name = E.Text(3);
    if (!E.IsNull(4)) H.Model = E.Int(4);
    if (!E.IsNull(5)) H.Document = E.Int(5);
  }
}

// The places of devices: where each stands, in placement order.
struct TPlace {
  int DprtOrder = 0, Dprt = 0, WrkpOrder = 0, Wrkp = 0;
  QString Key;       // the device's sort key
  QString Device;    // " — name" for a named device, added to its entries' names
  QString Workplace; // " — workplace name", added to the device's own name
};
using TPlaces = QHash<int, TPlace>;

// The devices the hits name whose places Places does not hold yet.
void Unplaced(const std::vector<THit>& Found, const TPlaces& Places, QSet<int>& Keys) {
  for (const THit& H : Found)
    if (H.Device >= 0 && !Places.contains(H.Device)) Keys.insert(H.Device);
}

// The queries of the places of the devices, none when there are none: the
// devices, and their workplaces with each one's department looked up by key.
// Joined, even a hundred devices made PostgreSQL read every workplace to
// hash them; looked up for each device, the workplace was read four times.
std::vector<TBoundSql> PlaceQueries(const TBackEnd& D, const QSet<int>& Keys) {
  if (Keys.isEmpty()) return {};
  const QString Devices =
      QStringLiteral(R"("DeviceUnit" v WHERE v."IdDevice" IN (%1))").arg(KeyList(Keys.values()));
  return {{QStringLiteral(R"(SELECT v."IdDevice", v."DevcIdWorkplace", v."DevcSortKey", v."DevcName"
              FROM %1)")
               .arg(Devices),
           {}},
          {QStringLiteral(R"(SELECT w."IdWorkplace", COALESCE(w."WrkpOrder", 0),
                w."WrkpIdDepartment", w."WrkpName",
                (SELECT COALESCE(d."DprtOrder", 0) FROM "Department" d
                 WHERE d."IdDepartment" = w."WrkpIdDepartment")
              FROM "Workplace" w WHERE %1)")
               .arg(D.InKeys(QStringLiteral(R"(w."IdWorkplace")"),
                             QStringLiteral(R"(SELECT v."DevcIdWorkplace" FROM %1)").arg(Devices))),
           {}}};
}

// The places from the rows of PlaceQueries.
void ReadPlaces(TRowReader& Devices, TRowReader& Workplaces, TPlaces& Places) {
  const QString Dash = QStringLiteral(" — ");
  QHash<int, TPlace> Of; // each workplace's part of its devices' places
  while (Workplaces.Next()) {
    TPlace& Place = Of[Workplaces.Int(0)];
    Place.WrkpOrder = Workplaces.Int(1);
    Place.Dprt = Workplaces.Int(2);
    Place.Workplace = Dash + Workplaces.Text(3);
    Place.DprtOrder = Workplaces.Int(4);
  }
  while (Devices.Next()) {
    TPlace Place = Of.value(Devices.Int(1));
    Place.Wrkp = Devices.Int(1);
    Place.Key = Devices.Text(2);
    if (!Devices.IsNull(3)) Place.Device = Dash + Devices.Text(3);
    Places.insert(Devices.Int(0), std::move(Place));
  }
}

// The hits of entries and devices with the places of their devices, those
// still missing read now.
void PlaceHits(TProcContext& X, std::vector<THit>& Found, TPlaces& Places,
               std::vector<THit>& Hits) {
  QSet<int> Keys;
  Unplaced(Found, Places, Keys);
  if (const auto Missing = PlaceQueries(X.Connection().BackEnd(), Keys); !Missing.empty()) {
    std::vector<TRowReader> Q = TRowReader::Together(X.Connection(), Missing);
    ReadPlaces(Q[0], Q[1], Places);
  }
  Hits.reserve(Hits.size() + Found.size());
  for (THit& H : Found) {
    if (H.Device >= 0) {
      const TPlace& Place = Places[H.Device];
      H.DprtOrder = Place.DprtOrder;
      H.Dprt = Place.Dprt;
      H.WrkpOrder = Place.WrkpOrder;
      H.Wrkp = Place.Wrkp;
      H.DevKey = Place.Key;
      H.Place = H.Entry >= 0 ? Place.Device : Place.Workplace;
    }
    Hits.push_back(std::move(H));
  }
}

// Entries are the one table that may hold a million rows. When a few
// thousand match at most, they are gathered first (through the text index,
// or by one reading of the table for a fragment too short for it) and put in
// order. When more match, sorting them all would take seconds: the entries
// are walked in placement order instead.
const int FewEntries = 5000;

// The entries' hits on a condition: the entry as c, its model m and kind k.
QString EntrySelect() {
  return QStringLiteral(R"(SELECT %1
      FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
      JOIN "Kind" k ON k."IdKind" = m."ModlKind" WHERE )")
      .arg(QString::fromUtf8(EntryColumns));
}

// The first 1,001 entries that hold the text or name one of the models, in
// placement order: a walk along the indexes of schema version 7, each row
// tested as it is read, that stops at the 1,001st hit.
std::vector<THit> WalkEntries(TProcContext& X, const QString& Text, const QString& Models) {
  const TBackEnd& D = X.Connection().BackEnd();
  std::vector<THit> Found;
  QSet<int> Seen;
  const TBoundSql InRow =
      D.TextMatch(X.Connection(), SearchIndexes().Entries, QStringLiteral("c"), Text, true);
  const QString Match =
      QStringLiteral("(%1%2)").arg(InRow.Sql, AnyOf(QStringLiteral(R"(c."CmplIdModel")"), Models));
  const QString Order =
      QString::fromLatin1(EntryOrder).arg(D.BinaryOrder(QStringLiteral(R"(v."DevcSortKey")")));
  // The entries without a device come first; they are few.
  TRowReader Loose(X.Connection(),
                   EntrySelect() + QStringLiteral(R"(c."CmplIdDevice" IS NULL AND %1
                ORDER BY k."KindType", c."IdComponent" LIMIT %2)")
                                       .arg(Match)
                                       .arg(MaxHits + 1),
                   InRow.Binds);
  EntryRows(Loose, Found, Seen);
  // CROSS JOIN keeps SQLite's loops in this order, each led by its index.
  TRowReader Placed(X.Connection(),
                    QStringLiteral(R"(
      SELECT %1
      FROM "Department" d CROSS JOIN "Workplace" w CROSS JOIN "DeviceUnit" v
      CROSS JOIN "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
      JOIN "Kind" k ON k."IdKind" = m."ModlKind"
      WHERE w."WrkpIdDepartment" = d."IdDepartment" AND v."DevcIdWorkplace" = w."IdWorkplace"
        AND c."CmplIdDevice" = v."IdDevice" AND %2)")
                            .arg(QString::fromUtf8(EntryColumns), Match) +
                        Order + QStringLiteral(" LIMIT %1").arg(MaxHits + 1 - int(Found.size())),
                    InRow.Binds);
  EntryRows(Placed, Found, Seen);
  return Found;
}

const QList<TColumnDef>& SearchColumns() {
  static const QList<TColumnDef> C = {Col("Kind", ftFixedChar, 1), Col("ID", ftInteger),
                                      Col("Name", ftString, 500), Col("Model", ftInteger),
                                      Col("Document", ftInteger)};
  return C;
}

// The names of the small tables are read whole, folded as the indexes fold.
QString Holds(const TBackEnd& D, const char* Column) {
  return D.Holds(QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(Column)));
}

TBoundSql ModelIds(const TBackEnd& D, const QString& Folded) {
  return {QStringLiteral(R"(SELECT m."IdModel" FROM "Model" m
                            JOIN "Kind" k ON k."IdKind" = m."ModlKind" WHERE %1 OR %2 OR %3)")
              .arg(Holds(D, R"(m."ModlName")"), Holds(D, R"(k."KindName")"),
                   Holds(D, R"(k."ShortName")")),
          {Folded, Folded, Folded}};
}

// The kinds whose short name a device's row shows holding the text: their
// devices are found by it ("ПК" finds every "ПК …").
TBoundSql DeviceKindIds(const TBackEnd& D, const QString& Folded) {
  return {QStringLiteral(R"(SELECT "IdKind" FROM "Kind" WHERE "ShortName" IS NOT NULL AND %1)")
              .arg(Holds(D, R"("ShortName")")),
          {Folded}};
}

TBoundSql UserIds(const TBackEnd& D, const QString& Folded) {
  return {QStringLiteral(R"(SELECT "ID" FROM "User" WHERE %1 OR %2)")
              .arg(Holds(D, R"("Name")"), Holds(D, R"("Login")")),
          {Folded, Folded}};
}

// The hits' queries of departments, workplaces and devices (Collect's columns).
TBoundSql DepartmentHits(const TBoundSql& In) {
  return Limited(QStringLiteral(R"(
      SELECT COALESCE(d."DprtOrder", 0), d."IdDepartment", NULL, NULL, NULL, NULL, NULL, NULL,
        'D', d."IdDepartment", d."DprtName", NULL, NULL
      FROM "Department" d WHERE %1
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment")")
                     .arg(In.Sql),
                 In.Binds, MaxHits + 1);
}

// Workplaces are read on their own, their department and user looked up by
// key (planning the join in placement order cost twice as much), and put in
// order with the other hits. More than a few thousand are read by the
// ordered join instead, which stops at the first 1,001.
const int FewWorkplaces = 5000;

TBoundSql WorkplaceHits(const TBoundSql& In, const QString& Users, bool Ordered) {
  const QString Where = In.Sql + AnyOf(QStringLiteral(R"(w."User")"), Users);
  if (!Ordered)
    return Limited(QStringLiteral(R"(
      SELECT (SELECT COALESCE(d."DprtOrder", 0) FROM "Department" d
              WHERE d."IdDepartment" = w."WrkpIdDepartment"),
        w."WrkpIdDepartment", COALESCE(w."WrkpOrder", 0), w."IdWorkplace", NULL, NULL, NULL, NULL,
        'W', w."IdWorkplace",
        w."WrkpName" || ' — ' || (SELECT d."DprtName" FROM "Department" d
                                  WHERE d."IdDepartment" = w."WrkpIdDepartment") ||
        COALESCE(', тел. ' || w."Phone", '') ||
        COALESCE(', ' || (SELECT u."Name" FROM "User" u WHERE u."ID" = w."User"), ''), NULL, NULL
      FROM "Workplace" w WHERE %1)")
                       .arg(Where),
                   In.Binds, FewWorkplaces + 1);
  return Limited(QStringLiteral(R"(
      SELECT COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", NULL, NULL, NULL, NULL, 'W', w."IdWorkplace",
        w."WrkpName" || ' — ' || d."DprtName" || COALESCE(', тел. ' || w."Phone", '') ||
        COALESCE(', ' || u."Name", ''), NULL, NULL
      FROM "Workplace" w JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      LEFT JOIN "User" u ON u."ID" = w."User"
      WHERE %1
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace")")
                     .arg(Where),
                 In.Binds, MaxHits + 1);
}

// The devices' names (kind, name, number, network name) without the
// workplace the place adds (UTF-8 text: it holds "№").
const char* const DeviceName =
    R"(COALESCE(k."ShortName" || ' ', '') || COALESCE(v."DevcName", '') ||
        COALESCE(' № ' || v."DevcNumber", '') || COALESCE(' (' || v."Domain" || ')', ''))";

// Devices are found by their text alone, their places read with the
// entries': planning the join of four tables in placement order costs every
// search several times what the devices' table with their kinds does. More
// than a few thousand devices are read by DeviceHits instead.
const int FewDevices = 5000;

TBoundSql DeviceProbe(const TBoundSql& In) {
  return Limited(QStringLiteral(R"(SELECT v."IdDevice", %1
      FROM "DeviceUnit" v LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind" WHERE %2)")
                     .arg(QString::fromUtf8(DeviceName), In.Sql),
                 In.Binds, FewDevices + 1);
}

void DeviceRows(TRowReader& Q, std::vector<THit>& Found) {
  while (Q.Next()) {
    THit& H = Found.emplace_back();
    H.Id = H.Device = Q.Int(0);
    H.Kind = QLatin1Char('V');
    H.Name = Q.Text(1);
  }
}

TBoundSql DeviceHits(const TBackEnd& D, const TBoundSql& In) {
  return Limited(QStringLiteral(R"(
      SELECT COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", v."DevcSortKey", v."IdDevice", NULL, NULL, 'V', v."IdDevice",
        %1 || ' — ' || w."WrkpName", NULL, NULL
      FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
      WHERE %2
      ORDER BY COALESCE(d."DprtOrder", 0), d."IdDepartment", COALESCE(w."WrkpOrder", 0),
        w."IdWorkplace", %3, v."IdDevice")")
                     .arg(QString::fromUtf8(DeviceName), In.Sql,
                          D.BinaryOrder(QStringLiteral(R"(v."DevcSortKey")"))),
                 In.Binds, MaxHits + 1);
}

// The result: the first 1,000 hits in placement order. They are put in order
// by reference: moving a thousand of them about cost more than the rest of
// the procedure's own work.
void PutInOrder(TProcContext& X, const std::vector<THit>& Hits) {
  std::vector<const THit*> Ordered;
  Ordered.reserve(Hits.size());
  for (const THit& H : Hits)
    Ordered.push_back(&H);
  std::stable_sort(Ordered.begin(), Ordered.end(),
                   [](const THit* A, const THit* B) { return A->Order() < B->Order(); });
  if (int(Ordered.size()) > MaxHits) {
    Ordered.resize(MaxHits);
    X.SetParam(QStringLiteral("@More"), true);
  }
  // The values are made in the columns' own types.
  const QVariant NoKey = FieldNull(ftInteger);
  auto Key = [&](int Id) { return Id >= 0 ? QVariant(Id) : NoKey; };
  TResultSet R;
  R.Columns = SearchColumns();
  R.Values.reserve(Ordered.size() * size_t(R.Columns.size()));
  for (const THit* H : Ordered) {
    R.AddRow({H->Kind.isNull() ? QString() : QString(H->Kind), H->Id,
              TextLeft(H->Place.isEmpty() ? H->Name : H->Name + H->Place, 500),
              Key(H->Model), Key(H->Document)});
  }
  X.SetResult(std::move(R));
}

void GridSearch(TProcContext& X) {
  const QString Text = TextLeft(X.ParamText(QStringLiteral("@P")).trimmed(), 250);
  X.SetParam(QStringLiteral("@More"), false);
  std::vector<THit> Hits;
  if (Text.isEmpty() || Text.contains(QChar(0))) {
    PutInOrder(X, Hits);
    return;
  }
  TConnection& C = X.Connection();
  const TBackEnd& D = C.BackEnd();
  const TSearchIndexes& I = SearchIndexes();
  const QString Folded = TBackEnd::FoldText(Text);
  const TBoundSql InEntry = D.TextMatch(C, I.Entries, QStringLiteral("c"), Text);

  // What needs nothing else goes to the server at once: a round trip costs
  // as much as a query of the text index.
  TBoundSql InDevice = D.TextMatch(C, I.Devices, QStringLiteral("v"), Text);
  enum TFirst { ModelKeys, UserKeys, DepartmentRows, DeviceRowsRead, EntryRowsRead, KindKeys };
  std::vector<TRowReader> First = TRowReader::Together(
      C,
      {ModelIds(D, Folded), UserIds(D, Folded),
       DepartmentHits(D.TextMatch(C, I.Departments, QStringLiteral("d"), Text)),
       DeviceProbe(InDevice), Limited(EntrySelect() + InEntry.Sql, InEntry.Binds, FewEntries + 1),
       DeviceKindIds(D, Folded)});
  const QString Models = Ids(First[ModelKeys]);
  const QString Users = Ids(First[UserKeys]);
  Collect(First[DepartmentRows], Hits);
  std::vector<THit> Devices;
  if (const QString Kinds = Ids(First[KindKeys]); Kinds.isEmpty())
    DeviceRows(First[DeviceRowsRead], Devices);
  else {
    // The kind's devices too: a round trip more, only when a kind is named.
    InDevice.Sql = QStringLiteral("(%1%2)").arg(
        InDevice.Sql, AnyOf(QStringLiteral(R"(v."DevcIdKind")"), Kinds));
    TRowReader Q(C, DeviceProbe(InDevice).Sql, InDevice.Binds);
    DeviceRows(Q, Devices);
  }
  const bool FewDevicesFound = Devices.size() <= size_t(FewDevices);
  if (!FewDevicesFound) Devices.clear();
  std::vector<THit> Found;
  Found.reserve(MaxHits + 1);
  QSet<int> Seen;
  EntryRows(First[EntryRowsRead], Found, Seen);

  // Then what the users and models found bring (their workplaces, their
  // entries) and the places of the devices and entries found.
  const TBoundSql InWorkplace = D.TextMatch(C, I.Workplaces, QStringLiteral("w"), Text);
  // Only what applies is asked; each reader's place in the batch is kept.
  std::vector<TBoundSql> Then = {WorkplaceHits(InWorkplace, Users, false)};
  const size_t WorkplaceRows = 0;
  size_t DeviceHitRows = 0, ModelEntryRows = 0, PlaceRows = 0;
  if (!FewDevicesFound) {
    DeviceHitRows = Then.size();
    Then.push_back(DeviceHits(D, InDevice));
  }
  const bool Few = Found.size() <= size_t(FewEntries);
  if (Few && !Models.isEmpty()) {
    // An entry found by its text and by its model is one hit.
    ModelEntryRows = Then.size();
    Then.push_back(Limited(EntrySelect() + QStringLiteral(R"(c."CmplIdModel" IN (%1))").arg(Models),
                           {}, FewEntries + 1));
  }
  TPlaces Places;
  QSet<int> Keys;
  Unplaced(Devices, Places, Keys);
  if (Few) Unplaced(Found, Places, Keys);
  const std::vector<TBoundSql> PlacesFound = PlaceQueries(D, Keys);
  PlaceRows = Then.size();
  Then.insert(Then.end(), PlacesFound.begin(), PlacesFound.end());
  std::vector<TRowReader> Second = TRowReader::Together(C, Then);
  std::vector<THit> Workplaces;
  Collect(Second[WorkplaceRows], Workplaces);
  if (Workplaces.size() > size_t(FewWorkplaces)) {
    const TBoundSql Ordered = WorkplaceHits(InWorkplace, Users, true);
    TRowReader Q(C, Ordered.Sql, Ordered.Binds);
    Collect(Q, Hits);
  } else
    Hits.insert(Hits.end(), std::make_move_iterator(Workplaces.begin()),
                std::make_move_iterator(Workplaces.end()));
  if (!FewDevicesFound) Collect(Second[DeviceHitRows], Hits);
  if (Few && !Models.isEmpty()) EntryRows(Second[ModelEntryRows], Found, Seen);
  if (!PlacesFound.empty()) ReadPlaces(Second[PlaceRows], Second[PlaceRows + 1], Places);
  if (Found.size() > size_t(FewEntries)) Found = WalkEntries(X, Text, Models);
  PlaceHits(X, Devices, Places, Hits);
  PlaceHits(X, Found, Places, Hits);
  PutInOrder(X, Hits);
}

} // namespace

void RegisterSearchProcedures() {
  Define("GridSearch", {In("@P", ftString, 250), Out("@More", ftBoolean)}, SearchColumns(), false,
         &GridSearch);
}
