// The placement tree: loading it, the components of a device, deleting,
// ordering and cloning its nodes, and the order of kinds and models.
#include "ProcHelpers.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

struct TNodeRow {
  int Id;
  int Higher;
  QString Caption;
  int Image;
  QString SortName; // devices: the name they are ordered by
};

// LoadTree: every department, workplace and device, each parent before its
// children. Departments of one parent by their order, then their workplaces by
// WrkpOrder, each followed by its devices by name (letter case ignored).
// Sub-departments come first, like folders before files. The walk is done
// here rather than by a recursive query: the three reads stay plain scans on
// both engines, and departments caught in a loop of higher departments (which
// no root reaches) are still listed, after the rest.
void LoadTree(TProcContext& X) {
  QHash<int, QList<TNodeRow>> SubDepartments; // by higher department, 0 for the top
  QHash<int, QList<TNodeRow>> Workplaces;     // by department
  QHash<int, QList<TNodeRow>> Devices;        // by workplace
  QList<TNodeRow> AllDepartments;
  {
    QSqlQuery Q = X.Exec(QStringLiteral(
        "SELECT \"IdDepartment\", \"DprtIdHigher\", \"DprtName\" FROM \"Department\" "
        "ORDER BY COALESCE(\"DprtOrder\", 0), \"IdDepartment\""));
    while (Q.next())
      AllDepartments.append({Q.value(0).toInt(), Q.value(1).toInt(), Q.value(2).toString(), 0, {}});
  }
  QSet<int> Known;
  for (const TNodeRow& D : std::as_const(AllDepartments))
    Known.insert(D.Id);
  for (const TNodeRow& D : std::as_const(AllDepartments)) {
    const bool Root = D.Higher == 0 || D.Higher == D.Id || !Known.contains(D.Higher);
    SubDepartments[Root ? 0 : D.Higher].append(D);
  }
  {
    QSqlQuery Q = X.Exec(QStringLiteral(
        "SELECT \"IdWorkplace\", \"WrkpIdDepartment\", \"WrkpName\" FROM \"Workplace\" "
        "ORDER BY \"WrkpIdDepartment\", COALESCE(\"WrkpOrder\", 0), \"IdWorkplace\""));
    while (Q.next())
      Workplaces[Q.value(1).toInt()].append(
          {Q.value(0).toInt(), Q.value(1).toInt(), Q.value(2).toString(), 1, {}});
  }
  {
    QSqlQuery Q = X.Exec(QStringLiteral("SELECT v.\"IdDevice\", v.\"DevcIdWorkplace\", "
                                        "v.\"DevcName\", k.\"ShortName\", k.\"KindName\", "
                                        "k.\"KindImage\" FROM \"DeviceUnit\" v LEFT JOIN \"Kind\" "
                                        "k ON k.\"IdKind\" = v.\"DevcIdKind\""));
    while (Q.next()) {
      // The caption leads with the kind, so that "Монитор Samsung" reads as it looks.
      QString Kind = Q.value(3).toString();
      if (Kind.isEmpty()) Kind = Q.value(4).toString();
      const QString Name = Q.value(2).toString();
      QString Caption = Kind.isEmpty()   ? Name
                        : Name.isEmpty() ? Kind
                                         : Kind + QLatin1Char(' ') + Name;
      const int Image = Q.value(5).isNull() ? 2 : Q.value(5).toInt();
      Devices[Q.value(1).toInt()].append(
          {Q.value(0).toInt(), Q.value(1).toInt(), Caption.left(100), Image, Name});
    }
  }
  for (auto& List : Devices)
    std::sort(List.begin(), List.end(), [](const TNodeRow& A, const TNodeRow& B) {
      const int C = A.SortName.compare(B.SortName, Qt::CaseInsensitive);
      return C != 0 ? C < 0 : A.Id < B.Id;
    });

  TResultSet R;
  R.Columns = {Col("Caption", ftString, 100), Col("ID", ftInteger), Col("Higher", ftInteger),
               Col("Kind", ftFixedChar, 1), Col("ImageType", ftInteger)};
  R.Rows.reserve(AllDepartments.size());
  const QString D = QStringLiteral("D"), W = QStringLiteral("W"), V = QStringLiteral("V");
  QSet<int> Visited;
  std::function<void(const TNodeRow&)> Walk = [&](const TNodeRow& Dep) {
    if (Visited.contains(Dep.Id)) return;
    Visited.insert(Dep.Id);
    R.Rows.append({Dep.Caption.left(100), Dep.Id, Dep.Higher == Dep.Id ? 0 : Dep.Higher, D, 0});
    for (const TNodeRow& Sub : SubDepartments.value(Dep.Id))
      Walk(Sub);
    for (const TNodeRow& Wp : Workplaces.value(Dep.Id)) {
      R.Rows.append({Wp.Caption.left(100), Wp.Id, Dep.Id, W, 1});
      for (const TNodeRow& Dev : Devices.value(Wp.Id))
        R.Rows.append({Dev.Caption, Dev.Id, Wp.Id, V, Dev.Image});
    }
  };
  for (const TNodeRow& Top : SubDepartments.value(0))
    Walk(Top);
  for (const TNodeRow& Rest : std::as_const(AllDepartments))
    Walk(Rest);
  X.SetResult(std::move(R));
}

// GridCompleteSet: the components of one class at a device, by the order of
// their kinds, then by model.
void GridCompleteSet(TProcContext& X) {
  X.SetResult(X.Exec(
      QStringLiteral(
          "SELECT c.\"IdComponent\" AS \"ID\", substr(COALESCE(k.\"ShortName\", k.\"KindName\"), "
          "1, 20) "
          "AS \"Kind\", substr(COALESCE(m.\"ModlName\", '') || CASE WHEN m.\"ModlParametersValue\" "
          "IS "
          "NULL THEN '' ELSE ', ' || m.\"ModlParametersValue\" END, 1, 102) AS \"Model\", "
          "COALESCE(c.\"NumberManufact\", c.\"CmplNumber\") AS \"Number\", k.\"KindType\" AS "
          "\"Type\", "
          "c.\"DocumentId\" AS \"Document\", c.\"DocumentPosition\" AS \"DocumentPosition\", "
          "k.\"IdKind\" AS \"IDKind\", m.\"IdModel\" AS \"IDModel\" "
          "FROM \"CompleteSet\" c JOIN \"Model\" m ON m.\"IdModel\" = c.\"CmplIdModel\" "
          "JOIN \"Kind\" k ON k.\"IdKind\" = m.\"ModlKind\" "
          "WHERE c.\"CmplIdDevice\" = ? AND k.\"KindType\" = ? "
          "ORDER BY COALESCE(k.\"KindOrder\", 0), k.\"IdKind\", m.\"ModlName\", c.\"IdComponent\""),
      {X.ParamInt(QStringLiteral("@DV")), X.ParamText(QStringLiteral("@KD"))}));
}

int CountOf(TProcContext& X, const QString& Sql, int Id) {
  return FirstValue(X, Sql, {Id}).toInt();
}

void ForgetBookmarks(TProcContext& X, QChar Letter, int Id) {
  X.Exec(QStringLiteral("DELETE FROM \"Favorite\" WHERE \"KeyObject\" = ?"),
         {QString(QString(Letter) + QString::number(Id))});
}

// DeleteDepartment: refused while sub-departments or workplaces remain.
void DeleteDepartment(TProcContext& X) {
  const int Id = X.ParamInt(QStringLiteral("@Departm"));
  if (CountOf(X,
              QStringLiteral("SELECT COUNT(*) FROM \"Department\" WHERE \"DprtIdHigher\" = ? "
                             "AND \"IdDepartment\" <> \"DprtIdHigher\""),
              Id) > 0)
    Refuse(QStringLiteral("Подразделение нельзя удалить: в нём есть подчинённые подразделения."));
  if (CountOf(X,
              QStringLiteral("SELECT COUNT(*) FROM \"Workplace\" WHERE \"WrkpIdDepartment\" = ?"),
              Id) > 0)
    Refuse(QStringLiteral("Подразделение нельзя удалить: в нём есть рабочие места."));
  X.Exec(QStringLiteral("DELETE FROM \"Department\" WHERE \"IdDepartment\" = ?"), {Id});
  ForgetBookmarks(X, u'D', Id);
}

// DeleteWorkPlace: refused while devices stand there.
void DeleteWorkPlace(TProcContext& X) {
  const int Id = X.ParamInt(QStringLiteral("@WorkPlac"));
  if (CountOf(X,
              QStringLiteral("SELECT COUNT(*) FROM \"DeviceUnit\" WHERE \"DevcIdWorkplace\" = ?"),
              Id) > 0)
    Refuse(QStringLiteral("Рабочее место нельзя удалить: на нём есть устройства."));
  X.Exec(QStringLiteral("DELETE FROM \"Workplace\" WHERE \"IdWorkplace\" = ?"), {Id});
  ForgetBookmarks(X, u'W', Id);
}

// DeleteDeviceUnit: refused while components stand at the device; the
// history of places keeps its rows without the device.
void DeleteDeviceUnit(TProcContext& X) {
  const int Id = X.ParamInt(QStringLiteral("@Device"));
  if (CountOf(X, QStringLiteral("SELECT COUNT(*) FROM \"CompleteSet\" WHERE \"CmplIdDevice\" = ?"),
              Id) > 0)
    Refuse(QStringLiteral(
        "Устройство нельзя удалить: у него есть комплектующие, материалы или программы."));
  X.Exec(QStringLiteral("DELETE FROM \"DeviceUnit\" WHERE \"IdDevice\" = ?"), {Id});
  ForgetBookmarks(X, u'V', Id);
}

// Swaps a row with its neighbour in the order of its group (one step up for a
// negative direction, down for a positive one) and numbers the group 1..n.
// At the ends, and for an unknown row or a direction of 0, nothing changes.
void SwapOrder(TProcContext& X, const char* Table, const char* Key, const char* Order,
               const char* Group, int Id, int Direction) {
  if (Direction == 0) return;
  const TDialect& D = X.Connection().Dialect();
  const QString T = D.QuoteName(QLatin1String(Table)), K = D.QuoteName(QLatin1String(Key)),
                O = D.QuoteName(QLatin1String(Order)), G = D.QuoteName(QLatin1String(Group));
  QSqlQuery Own = X.Exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(G, T, K), {Id});
  if (!Own.next()) return;
  const QVariant GroupValue = Own.value(0);
  QList<int> Keys;
  QList<int> Current;
  QSqlQuery Q = X.Exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY COALESCE(%2, 0), %1")
                           .arg(K, O, T, D.NullSafeEquals(G, QStringLiteral("?"), ftUnknown)),
                       {GroupValue});
  while (Q.next()) {
    Keys.append(Q.value(0).toInt());
    Current.append(Q.value(1).isNull() ? -1 : Q.value(1).toInt());
  }
  const qsizetype I = Keys.indexOf(Id);
  const qsizetype J = I + (Direction < 0 ? -1 : 1);
  if (I < 0 || J < 0 || J >= Keys.size()) return;
  Keys.swapItemsAt(I, J);
  for (qsizetype N = 0; N < Keys.size(); ++N) {
    const qsizetype Was = N == I ? J : N == J ? I : N;
    if (Current[Was] != N + 1 || N == I || N == J)
      X.Exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(T, O, K),
             {int(N + 1), Keys[N]});
  }
}

// MoveTree: departments among their sister departments, workplaces within
// their department; devices keep their order by name.
void MoveTree(TProcContext& X) {
  const QString Letter = X.ParamText(QStringLiteral("@KD")).trimmed().toUpper();
  const int Id = X.ParamInt(QStringLiteral("@ID"));
  const int Direction = X.ParamInt(QStringLiteral("@DR"));
  if (Letter == u"D")
    SwapOrder(X, "Department", "IdDepartment", "DprtOrder", "DprtIdHigher", Id, Direction);
  else if (Letter == u"W")
    SwapOrder(X, "Workplace", "IdWorkplace", "WrkpOrder", "WrkpIdDepartment", Id, Direction);
}

// MoveKind: a kind among the kinds of its class.
void MoveKind(TProcContext& X) {
  SwapOrder(X, "Kind", "IdKind", "KindOrder", "KindType", X.ParamInt(QStringLiteral("@KD")),
            X.ParamInt(QStringLiteral("@DR")));
}

// MoveModel: a model among the models of its kind.
void MoveModel(TProcContext& X) {
  SwapOrder(X, "Model", "IdModel", "ModlWeight", "ModlKind", X.ParamInt(QStringLiteral("@MD")),
            X.ParamInt(QStringLiteral("@DR")));
}

// CloneDevice: a copy of the device at the same workplace, with a copy of
// each of its components. What identifies the physical item is not copied:
// the device's number, write-off mark, network name, maintenance date and
// availability, and the components' serial and IT numbers. The copies'
// components are installed today.
void CloneDevice(TProcContext& X) {
  const int Id = X.ParamInt(QStringLiteral("@ID"));
  QSqlQuery Q = X.Exec(
      QStringLiteral(
          "INSERT INTO \"DeviceUnit\" (\"DevcIdWorkplace\", \"DevcIdKind\", \"DevcName\", "
          "\"Used\", "
          "\"PreventionNeed\", \"PreventionExpress\", \"DevcDescription\", \"DevcPrinting\") "
          "SELECT \"DevcIdWorkplace\", \"DevcIdKind\", \"DevcName\", \"Used\", \"PreventionNeed\", "
          "\"PreventionExpress\", \"DevcDescription\", \"DevcPrinting\" FROM \"DeviceUnit\" "
          "WHERE \"IdDevice\" = ? RETURNING \"IdDevice\""),
      {Id});
  if (!Q.next()) Refuse(QStringLiteral("Устройство не найдено: возможно, его уже удалили."));
  const int Copy = Q.value(0).toInt();
  Q.finish();
  X.Exec(
      QStringLiteral(
          "INSERT INTO \"CompleteSet\" (\"CmplIdDevice\", \"ModelKind\", \"CmplIdModel\", "
          "\"DateManufact\", \"NumberSeller\", \"Warranty\", \"DateSeller\", \"CmplDateSet\", "
          "\"DocumentId\", \"DocumentPosition\", \"Price\") "
          "SELECT ?, \"ModelKind\", \"CmplIdModel\", \"DateManufact\", \"NumberSeller\", "
          "\"Warranty\", "
          "\"DateSeller\", ?, \"DocumentId\", \"DocumentPosition\", \"Price\" FROM \"CompleteSet\" "
          "WHERE \"CmplIdDevice\" = ? ORDER BY \"IdComponent\""),
      {Copy, QDateTime::currentDateTime(), Id});
}

} // namespace

void RegisterTreeProcedures() {
  Define("LoadTree", {}, {}, false, &LoadTree);
  Define("GridCompleteSet", {In("@DV", ftInteger), In("@KD", ftFixedChar, 1)},
         {Col("ID", ftInteger), Col("Kind", ftString, 20), Col("Model", ftString, 102),
          Col("Number", ftString, 50), Col("Type", ftFixedChar, 1), Col("Document", ftInteger),
          Col("DocumentPosition", ftSmallint), Col("IDKind", ftSmallint),
          Col("IDModel", ftInteger)},
         false, &GridCompleteSet);
  Define("DeleteDepartment", {In("@Departm", ftInteger)}, {}, true, &DeleteDepartment);
  Define("DeleteWorkPlace", {In("@WorkPlac", ftInteger)}, {}, true, &DeleteWorkPlace);
  Define("DeleteDeviceUnit", {In("@Device", ftInteger)}, {}, true, &DeleteDeviceUnit);
  Define("MoveTree", {In("@KD", ftFixedChar, 1), In("@ID", ftInteger), In("@DR", ftInteger)}, {},
         true, &MoveTree);
  Define("MoveKind", {In("@KD", ftInteger), In("@DR", ftInteger)}, {}, true, &MoveKind);
  Define("MoveModel", {In("@MD", ftInteger), In("@DR", ftInteger)}, {}, true, &MoveModel);
  Define("CloneDevice", {In("@ID", ftInteger)}, {}, true, &CloneDevice);
}
