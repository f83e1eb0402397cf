// NodeCard: what the placement tree's details pane shows of the selected
// node, a caption and a value a line, with where a line leads: "D", "W", "V"
// a node of the tree, "U" the users tab at a workplace's user, "N" the
// network tab at a computer, "O" the documents tab at a document and its
// position (JumpKey2).
#include "ProcHelpers.h"

#include <QDateTime>

namespace {

// The devices a workplace's card names; more are counted.
constexpr int CardDevices = 20;

// Used twice, for the rows NodeCard returns and for the columns RegisterCardProcedures declares,
// so the two cannot drift apart. The order must match the five values TCard::Line adds, and the
// 250 of Value is the length Line cuts to.
QList<TColumnDef> CardColumns() {
  return {Col("Caption", ftString, 40), Col("Value", ftString, 250), Col("Jump", ftFixedChar, 1),
          Col("JumpKey", ftInteger), Col("JumpKey2", ftInteger)};
}

// Gathers the lines of one card. NodeCard makes it and sets its columns, one of the three builders
// below fills it through Line, and the order of the Line calls is the order on screen.
struct TCard {
  TResultSet R;
  void Line(const QString& Caption, const QVariant& Value, const char* Jump = "",
            const QVariant& Key = QVariant(), const QVariant& Key2 = QVariant()) {
    // A Null and a blank text both drop the line together with its jump, so the builders pass
    // optional fields without testing them. A number is turned into text first, so a count of 0
    // becomes "0" and stays.
    const QString Text = Value.isNull() ? QString() : Value.toString().trimmed();
    if (Text.isEmpty()) return;
    R.AddRowAs({Caption, TextLeft(Text, 250), QLatin1String(Jump), Key, Key2});
  }
};

// Runs two queries: the department with its parent, then the totals of its whole subtree. An
// unknown Id returns before any line is added and leaves the card empty.
void DepartmentCard(TProcContext& X, TCard& C, int Id) {
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
      SELECT d."DprtName", h."IdDepartment", h."DprtName", d."Synonym" FROM "Department" d
      LEFT JOIN "Department" h ON h."IdDepartment" = d."DprtIdHigher"
      WHERE d."IdDepartment" = ?)"),
                       {Id});
  if (!Q.next()) return;
  // The values are copied out first because the query cannot be read after finish(), which ends it
  // before the next one runs.
  const QVariantList Row{Q.value(0), Q.value(1), Q.value(2), Q.value(3)};
  Q.finish();
  C.Line(QStringLiteral("Подразделение"), Row[0]);
  // A department without a parent has Null here through the LEFT JOIN, so the line is left out.
  C.Line(QStringLiteral("Входит в"), Row[2], "D", Row[1]);
  C.Line(QStringLiteral("Другие названия"), Row[3]);
  // The department with every one under it (UNION: a loop in the stored
  // tree ends the walk).
  QSqlQuery N = X.Exec(QStringLiteral(R"(
      WITH RECURSIVE "Sub"("Id") AS (
        SELECT CAST(? AS INTEGER)
        UNION SELECT d."IdDepartment" FROM "Department" d JOIN "Sub" s ON d."DprtIdHigher" = s."Id")
      SELECT (SELECT COUNT(*) FROM "Sub") - 1,
        (SELECT COUNT(*) FROM "Workplace" w WHERE w."WrkpIdDepartment" IN (SELECT "Id" FROM "Sub")),
        (SELECT COUNT(*) FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
         WHERE w."WrkpIdDepartment" IN (SELECT "Id" FROM "Sub")))"),
                       {Id});
  // "Sub" starts with the department itself, hence the - 1 in its first count: with two children
  // and one grandchild it holds 4 keys and the card shows 3. Workplaces and devices are counted
  // over all 4, so the department's own are included.
  QVariantList Counts;
  while (N.next())
    Counts = {N.value(0), N.value(1), N.value(2)};
  if (Counts.isEmpty()) return;
  C.Line(QStringLiteral("Подразделений внутри"), Counts[0]);
  C.Line(QStringLiteral("Рабочих мест"), Counts[1]);
  C.Line(QStringLiteral("Устройств"), Counts[2]);
}

// The department is an inner join, so a workplace without one gives an empty card, while the user
// is a LEFT JOIN and only its line goes missing.
void WorkplaceCard(TProcContext& X, TCard& C, int Id) {
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
      SELECT w."WrkpName", d."IdDepartment", d."DprtName", u."DisplayLookup", w."Phone", w."Synonym"
      FROM "Workplace" w JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      LEFT JOIN "User" u ON u."ID" = w."User" WHERE w."IdWorkplace" = ?)"),
                       {Id});
  if (!Q.next()) return;
  const QVariantList Row{Q.value(0), Q.value(1), Q.value(2), Q.value(3), Q.value(4), Q.value(5)};
  Q.finish();
  C.Line(QStringLiteral("Рабочее место"), Row[0]);
  C.Line(QStringLiteral("Подразделение"), Row[2], "D", Row[1]);
  // The key is the workplace's Id, not the user's: the users tab is opened by the workplace.
  C.Line(QStringLiteral("Пользователь"), Row[3], "U", Id);
  C.Line(QStringLiteral("Телефон"), Row[4]);
  C.Line(QStringLiteral("Другие названия"), Row[5]);
  QSqlQuery V = X.Exec(QStringLiteral(R"(
      SELECT v."IdDevice", COALESCE(k."ShortName", k."KindName", '') || ' ' || COALESCE(v."DevcName", '')
      FROM "DeviceUnit" v LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
      WHERE v."DevcIdWorkplace" = ? ORDER BY COALESCE(k."KindOrder", 0), v."DevcName", v."IdDevice")"),
                       {Id});
  // The total is shown above the names, so the rows are read to the end before any device line is
  // added. Count takes in every device, Devices only the first CardDevices in the query's order.
  int Count = 0;
  std::vector<std::pair<QVariant, QVariant>> Devices;
  while (V.next())
    if (++Count <= CardDevices) Devices.emplace_back(V.value(0), V.value(1));
  C.Line(QStringLiteral("Устройств"), Count);
  for (const auto& [Device, Name] : Devices)
    C.Line(QStringLiteral("Устройство"), Name, "V", Device);
  // With 23 devices the card names 20 and this line says 3 more. It has no jump, as it stands for
  // no single device.
  if (Count > CardDevices)
    C.Line(QStringLiteral("Устройство"), QStringLiteral("… и ещё %1").arg(Count - CardDevices));
}

// Kind, workplace and department are inner joins, so a device lacking one of them gives an empty
// card. The model shown is that of the device's first component whose model has the same kind as
// the device; without such a component the line is dropped.
void DeviceCard(TProcContext& X, TCard& C, int Id) {
  QSqlQuery Q = X.Exec(QStringLiteral(R"(
      SELECT k."KindName", v."DevcName", v."DevcNumber", v."Domain", v."OnLine",
        w."IdWorkplace", substr(d."DprtName" || ' › ' || w."WrkpName", 1, 160),
        (SELECT COUNT(*) FROM "CompleteSet" c WHERE c."CmplIdDevice" = v."IdDevice"),
        (SELECT m."ModlName" FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
         WHERE c."CmplIdDevice" = v."IdDevice" AND m."ModlKind" = v."DevcIdKind"
         ORDER BY c."IdComponent" LIMIT 1)
      FROM "DeviceUnit" v JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
      JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
      JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
      WHERE v."IdDevice" = ?)"),
                       {Id});
  if (!Q.next()) return;
  QVariantList Row;
  // The 9 is the number of columns selected above, and the Row indexes below follow their order; a
  // column added to the query must change both.
  for (int I = 0; I < 9; ++I)
    Row << Q.value(I);
  Q.finish();
  C.Line(QStringLiteral("Вид"), Row[0]);
  C.Line(QStringLiteral("Название"), Row[1]);
  C.Line(QStringLiteral("Модель"), Row[8]);
  C.Line(QStringLiteral("Номер ОИТ"), Row[2]);
  C.Line(QStringLiteral("Сетевое имя"), Row[3], "N", Id);
  // Shown only for a device with a network name. "OnLine" has three states: Null means not checked
  // yet, otherwise it holds the result of the last check.
  if (!Row[3].isNull())
    C.Line(QStringLiteral("Доступность"),
           Row[4].isNull() ? QStringLiteral("не проверялся")
           : Row[4].toBool() ? QStringLiteral("отвечал при последней проверке")
                             : QStringLiteral("не отвечал при последней проверке"));
  C.Line(QStringLiteral("Рабочее место"), Row[6], "W", Row[5]);
  C.Line(QStringLiteral("Комплектующих"), Row[7]);
  // The document the device came by: its own component's, else its first
  // component's that has one.
  QSqlQuery D = X.Exec(QStringLiteral(R"(
      SELECT o."IdDocument", c."DocumentPosition", k."Name", o."DocNumber", o."DocDate"
      FROM "CompleteSet" c JOIN "Document" o ON o."IdDocument" = c."DocumentId"
      JOIN "DocKind" k ON k."ID" = o."DocKind" JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
      JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
      WHERE c."CmplIdDevice" = ?
      ORDER BY CASE WHEN m."ModlKind" = v."DevcIdKind" THEN 0 ELSE 1 END, c."IdComponent"
      LIMIT 1)"),
                       {Id});
  if (D.next()) {
    // Built from the parts that exist: kind "Акт", number 15 and 3 February 2024 give "Акт № 15 от
    // 03.02.2024", and without a number "Акт от 03.02.2024".
    QString Text = D.value(2).toString();
    if (!D.value(3).isNull()) Text += QStringLiteral(" № ") + D.value(3).toString();
    if (!D.value(4).isNull())
      Text += QStringLiteral(" от ") +
              D.value(4).toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
    // A component with no position in its document sends -1, so JumpKey2 is filled for each
    // document line.
    C.Line(QStringLiteral("Приходный документ"), Text, "O", D.value(0),
           D.value(1).isNull() ? QVariant(-1) : D.value(1));
  }
}

// @Kind takes the same letters that Line puts in Jump for tree nodes, so the Jump and JumpKey of
// such a line can be passed back as @Kind and @ID. Another letter gives the columns with no rows.
void NodeCard(TProcContext& X) {
  const QString Kind = X.Param(QStringLiteral("@Kind")).toString().trimmed();
  const int Id = X.ParamInt(QStringLiteral("@ID"));
  TCard C;
  C.R.Columns = CardColumns();
  if (Kind == QLatin1String("D"))
    DepartmentCard(X, C, Id);
  else if (Kind == QLatin1String("W"))
    WorkplaceCard(X, C, Id);
  else if (Kind == QLatin1String("V"))
    DeviceCard(X, C, Id);
  X.SetResult(std::move(C.R));
}

} // namespace

void RegisterCardProcedures() {
  Define("NodeCard", {In("@Kind", ftFixedChar, 1), In("@ID", ftInteger)}, CardColumns(), false,
         &NodeCard);
}
