// The placement tree: loading it, the components of a device, deleting,
// ordering and cloning its nodes, and the order of kinds and models.
#include "DeleteRules.h"
#include "ProcHelpers.h"
#include "RowReader.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// LoadTree: every department, workplace and device, each parent before its
// children. Departments of one parent by their order, then their workplaces by
// WrkpOrder, each followed by its devices by name (letter case ignored).
// Sub-departments come first, like folders before files. Each read hands its
// rows over in display order (devices by the index on their folded names),
// and one walk merges them. The walk is done here rather than by a recursive
// query: the reads stay plain scans on both engines, and departments caught
// in a loop of higher departments (which no root reaches) are still listed,
// after the rest.

struct TNodeRow {
  int Id = 0;
  int Higher = 0; // the department, workplace or higher department it belongs to
  QString Caption;
  int Image = 0;
};

// Rows of one read ordered by what they belong to: the range of each owner's rows.
using TRanges = QHash<int, QPair<int, int>>;

TRanges Group(const QList<TNodeRow>& Rows) {
  TRanges Ranges;
  for (int I = 0; I < Rows.size();) {
    int J = I;
    while (J < Rows.size() && Rows[J].Higher == Rows[I].Higher)
      ++J;
    Ranges.insert(Rows[I].Higher, {I, J});
    I = J;
  }
  return Ranges;
}

QList<TNodeRow> ReadDepartments(TConnection& Db) {
  QList<TNodeRow> R;
  TRowReader Q(Db, QStringLiteral(R"(
      SELECT "IdDepartment", "DprtIdHigher", substr("DprtName", 1, 100) FROM "Department"
      ORDER BY COALESCE("DprtOrder", 0), "IdDepartment")"),
               {}, rmStream);
  while (Q.Next())
    R.append({Q.Int(0), Q.Int(1), Q.Text(2)});
  return R;
}

QList<TNodeRow> ReadWorkplaces(TConnection& Db) {
  QList<TNodeRow> R;
  TRowReader Q(Db, QStringLiteral(R"(
      SELECT "IdWorkplace", "WrkpIdDepartment", substr("WrkpName", 1, 100) FROM "Workplace"
      ORDER BY "WrkpIdDepartment", COALESCE("WrkpOrder", 0), "IdWorkplace")"),
               {}, rmStream);
  while (Q.Next())
    R.append({Q.Int(0), Q.Int(1), Q.Text(2), 1});
  return R;
}

// The caption of a device leads with its kind, so that "Монитор Samsung"
// reads as it looks; the kinds are few and joined here.
QList<TNodeRow> ReadDevices(TConnection& Db) {
  QHash<int, QPair<QString, int>> Kinds;
  {
    TRowReader Q(Db, QStringLiteral(R"(
        SELECT "IdKind", COALESCE("ShortName", "KindName"), COALESCE("KindImage", 2) FROM "Kind")"));
    while (Q.Next())
      Kinds.insert(Q.Int(0), {Q.Text(1), Q.Int(2)});
  }
  QList<TNodeRow> R;
  // Streamed: the devices are the bulk of the tree, and the server walks
  // their index while the first of them are turned into captions here.
  TRowReader Q(Db,
               QStringLiteral(R"(
      SELECT "IdDevice", "DevcIdWorkplace", "DevcIdKind", "DevcName" FROM "DeviceUnit"
      ORDER BY "DevcIdWorkplace", %1, "IdDevice")")
                   .arg(Db.BackEnd().BinaryOrder(QStringLiteral(R"("DevcSortKey")"))),
               {}, rmStream);
  while (Q.Next()) {
    const QString Name = Q.Text(3);
    const auto Kind = Kinds.constFind(Q.Int(2));
    QString Caption;
    if (Kind == Kinds.constEnd())
      Caption = Name;
    else if (Name.isEmpty())
      Caption = Kind->first;
    else
      Caption = Kind->first + QLatin1Char(' ') + Name;
    R.append({Q.Int(0), Q.Int(1), TextLeft(Caption, 100), Kind == Kinds.constEnd() ? 2 : Kind->second});
  }
  return R;
}

TResultSet WalkTree(const QList<TNodeRow>& Departments, const QList<TNodeRow>& Workplaces,
                    const QList<TNodeRow>& Devices) {
  // Positions in Departments by higher department, 0 at the top.
  QHash<int, QList<int>> SubDepartments;
  {
    QSet<int> Known;
    for (const TNodeRow& D : Departments)
      Known.insert(D.Id);
    for (int I = 0; I < Departments.size(); ++I) {
      const TNodeRow& D = Departments[I];
      const bool Root = D.Higher == 0 || D.Higher == D.Id || !Known.contains(D.Higher);
      SubDepartments[Root ? 0 : D.Higher].append(I);
    }
  }
  const TRanges WorkplacesOf = Group(Workplaces);
  const TRanges DevicesOf = Group(Devices);

  TResultSet R;
  R.Columns = {Col("Caption", ftString, 100), Col("ID", ftInteger), Col("Higher", ftInteger),
               Col("Kind", ftFixedChar, 1), Col("ImageType", ftInteger)};
  R.Values.reserve(size_t(Departments.size() + Workplaces.size() + Devices.size()) * 5);
  const QVariant D = QStringLiteral("D"), W = QStringLiteral("W"), V = QStringLiteral("V");
  std::vector<char> Visited(size_t(Departments.size()), 0);
  // Depth-first without recursion: a chain of departments may be as deep as
  // the table is long. Each frame is a department and the next of its
  // sub-departments to visit; its workplaces follow when the last one is done.
  struct TFrame {
    int Position;
    const QList<int>* Subs;
    int Next;
  };
  const QList<int> None;
  std::vector<TFrame> Stack;
  auto Enter = [&](int Position) {
    if (Visited[size_t(Position)]) return;
    Visited[size_t(Position)] = 1;
    const TNodeRow& Dep = Departments[Position];
    R.AddRow({Dep.Caption, Dep.Id, Dep.Higher == Dep.Id ? 0 : Dep.Higher, D, 0});
    const auto Subs = SubDepartments.constFind(Dep.Id);
    Stack.push_back({Position, Subs == SubDepartments.constEnd() ? &None : &*Subs, 0});
  };
  auto Leave = [&](const TNodeRow& Dep) {
    const auto Places = WorkplacesOf.constFind(Dep.Id);
    if (Places == WorkplacesOf.constEnd()) return;
    for (int P = Places->first; P < Places->second; ++P) {
      const TNodeRow& Wp = Workplaces[P];
      R.AddRow({Wp.Caption, Wp.Id, Dep.Id, W, 1});
      const auto Units = DevicesOf.constFind(Wp.Id);
      if (Units != DevicesOf.constEnd())
        for (int U = Units->first; U < Units->second; ++U)
          R.AddRow({Devices[U].Caption, Devices[U].Id, Wp.Id, V, Devices[U].Image});
    }
  };
  auto Walk = [&](int Start) {
    Enter(Start);
    while (!Stack.empty()) {
      TFrame& Top = Stack.back();
      if (Top.Next < Top.Subs->size()) {
        Enter((*Top.Subs)[Top.Next++]); // may grow the stack: Top is not used after
        continue;
      }
      const int Position = Top.Position;
      Stack.pop_back();
      Leave(Departments[Position]);
    }
  };
  for (int Top : SubDepartments.value(0))
    Walk(Top);
  for (int I = 0; I < Departments.size(); ++I)
    Walk(I);
  return R;
}

void LoadTree(TProcContext& X) {
  TConnection& Db = X.Connection();
  X.SetResult(WalkTree(ReadDepartments(Db), ReadWorkplaces(Db), ReadDevices(Db)));
}

int CountOf(TProcContext& X, const QString& Sql, int Id) {
  return FirstValue(X, Sql, {Id}).toInt();
}

void ForgetBookmarks(TProcContext& X, QChar Letter, int Id) {
  X.Exec(QStringLiteral(R"(DELETE FROM "Favorite" WHERE "KeyObject" = ?)"),
         {QString(QString(Letter) + QString::number(Id))});
}

// The deletes of the tree's nodes: each refused while something still uses
// the node (the user's message says what), then the node and its bookmarks go.
// The history of places keeps its rows without a deleted device.
struct TUse {
  const char* Count; // rows that use the node "?"
  const char* Refusal;
};

struct TNodeDelete {
  const char* Procedure;
  const char* Parameter;
  QChar Letter;
  const char* Delete;
  QList<TUse> Uses;
};

const QList<TNodeDelete>& NodeDeletes() {
  static const QList<TNodeDelete> List{
      {"DeleteDepartment",
       "@Departm",
       u'D',
       R"(DELETE FROM "Department" WHERE "IdDepartment" = ?)",
       {{R"(SELECT COUNT(*) FROM "Department" WHERE "DprtIdHigher" = ?
             AND "IdDepartment" <> "DprtIdHigher")",
         "Подразделение нельзя удалить: в нём есть подчинённые подразделения."},
        {R"(SELECT COUNT(*) FROM "Workplace" WHERE "WrkpIdDepartment" = ?)",
         "Подразделение нельзя удалить: в нём есть рабочие места."}}},
      {"DeleteWorkPlace",
       "@WorkPlac",
       u'W',
       R"(DELETE FROM "Workplace" WHERE "IdWorkplace" = ?)",
       {{R"(SELECT COUNT(*) FROM "DeviceUnit" WHERE "DevcIdWorkplace" = ?)",
         "Рабочее место нельзя удалить: на нём есть устройства."}}},
      {"DeleteDeviceUnit",
       "@Device",
       u'V',
       R"(DELETE FROM "DeviceUnit" WHERE "IdDevice" = ?)",
       {{R"(SELECT COUNT(*) FROM "CompleteSet" WHERE "CmplIdDevice" = ?)",
         "Устройство нельзя удалить: у него есть комплектующие, материалы или программы."}}},
  };
  return List;
}

// CheckDelete: why a row may not be deleted, before anyone is asked to
// confirm: a placement node by its letter ("D", "W", "V") or a catalogue row
// by its table, with the rules the deletes themselves enforce. One row;
// Refusal is Null when the row may go.
void CheckDelete(TProcContext& X) {
  const QString What = X.ParamText(QStringLiteral("@TB"));
  const int Id = X.ParamInt(QStringLiteral("@ID"));
  QVariant Refusal;
  for (const TNodeDelete& D : NodeDeletes())
    if (What == D.Letter)
      for (const TUse& U : D.Uses)
        if (Refusal.isNull() && CountOf(X, QString::fromUtf8(U.Count), Id) > 0)
          Refusal = QString::fromUtf8(U.Refusal);
  for (const TDeleteRule& R : DeleteRules())
    if (Refusal.isNull() && What == QLatin1String(R.Table) &&
        FirstValue(X,
                   QStringLiteral(R"(SELECT 1 FROM "%1" OLD WHERE OLD."%2" = ? AND (%3))")
                       .arg(QLatin1String(R.Table), QLatin1String(R.Key), QString::fromUtf8(R.When)),
                   {Id})
            .isValid())
      Refusal = QString::fromUtf8(R.Message);
  TResultSet Result;
  Result.Columns = {Col("Refusal", ftString, 200)};
  Result.AddRow({Refusal});
  X.SetResult(std::move(Result));
}

void DeleteNode(TProcContext& X, const TNodeDelete& D) {
  const int Id = X.ParamInt(QLatin1String(D.Parameter));
  for (const TUse& U : D.Uses)
    if (CountOf(X, QString::fromUtf8(U.Count), Id) > 0) Refuse(QString::fromUtf8(U.Refusal));
  X.Exec(QString::fromUtf8(D.Delete), {Id});
  ForgetBookmarks(X, D.Letter, Id);
}

// Swaps a row with its neighbour in the order of its group (one step up for a
// negative direction, down for a positive one) and numbers the group 1..n.
// At the ends, and for an unknown row or a direction of 0, nothing changes.
void SwapOrder(TProcContext& X, const char* Table, const char* Key, const char* Order,
               const char* Group, int Id, int Direction) {
  if (Direction == 0) return;
  const TBackEnd& D = X.Connection().BackEnd();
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
// availability, and of the components all but their kind and model (see
// CopyComponents). The copies' components are installed today.
void CloneDevice(TProcContext& X) {
  const int Id = X.ParamInt(QStringLiteral("@ID"));
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
          INSERT INTO "DeviceUnit" ("DevcIdWorkplace", "DevcIdKind", "DevcName", "Used",
            "PreventionNeed", "PreventionExpress", "DevcDescription", "DevcPrinting")
          SELECT "DevcIdWorkplace", "DevcIdKind", "DevcName", "Used", "PreventionNeed",
            "PreventionExpress", "DevcDescription", "DevcPrinting" FROM "DeviceUnit"
          WHERE "IdDevice" = ? RETURNING "IdDevice")"),
                       {Id});
  if (!Q.next()) Refuse(QStringLiteral("Устройство не найдено: возможно, его уже удалили."));
  const int Copy = Q.value(0).toInt();
  Q.finish();
  CopyComponents(X, Copy, QStringLiteral(R"("CmplIdDevice" = ?)"), Id);
}

} // namespace

void RegisterTreeProcedures() {
  Define("LoadTree", {}, {}, false, &LoadTree);
  // GridCompleteSet: the components of one class at a device, by the order
  // of their kinds, then by model.
  DefineQuery("GridCompleteSet", {In("@DV", ftInteger), In("@KD", ftFixedChar, 1)},
              {{"ID", ftInteger, 0, R"(c."IdComponent")"},
               {"Kind", ftString, 20, R"(substr(COALESCE(k."ShortName", k."KindName"), 1, 20))"},
               {"Model", ftString, 102,
                R"(substr(COALESCE(m."ModlName", '') || CASE WHEN m."ModlParametersValue" IS NULL
                   THEN '' ELSE ', ' || m."ModlParametersValue" END, 1, 102))"},
               {"Number", ftString, 50, R"(COALESCE(c."NumberManufact", c."CmplNumber"))"},
               {"Type", ftFixedChar, 1, R"(k."KindType")"},
               {"Document", ftInteger, 0, R"(c."DocumentId")"},
               {"DocumentPosition", ftSmallint, 0, R"(c."DocumentPosition")"},
               {"IDKind", ftSmallint, 0, R"(k."IdKind")"},
               {"IDModel", ftInteger, 0, R"(m."IdModel")"}},
              R"(FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
                 JOIN "Kind" k ON k."IdKind" = m."ModlKind"
                 WHERE c."CmplIdDevice" = ? AND k."KindType" = ?
                 ORDER BY COALESCE(k."KindOrder", 0), k."IdKind", m."ModlName", c."IdComponent")");
  for (const TNodeDelete& D : NodeDeletes())
    Define(D.Procedure, {In(D.Parameter, ftInteger)}, {}, true,
           [&D](TProcContext& X) { DeleteNode(X, D); });
  Define("CheckDelete", {In("@TB", ftString, 30), In("@ID", ftInteger)},
         {Col("Refusal", ftString, 200)}, false, &CheckDelete);
  Define("MoveTree", {In("@KD", ftFixedChar, 1), In("@ID", ftInteger), In("@DR", ftInteger)}, {},
         true, &MoveTree);
  Define("MoveKind", {In("@KD", ftInteger), In("@DR", ftInteger)}, {}, true, &MoveKind);
  Define("MoveModel", {In("@MD", ftInteger), In("@DR", ftInteger)}, {}, true, &MoveModel);
  Define("CloneDevice", {In("@ID", ftInteger)}, {}, true, &CloneDevice);
}
