// The components of a device: deleting, cloning, their history of places.
#include "ProcHelpers.h"

#include <QDateTime>

// A copy is another physical item: it carries what describes the kind of
// item (kind, model with its parameters, date of manufacture), never what
// records a particular item's receipt or identity. A copied document,
// position and price would make the document claim items it never
// delivered; the seller's number, sale date, warranty, serial and IT numbers
// belong to the item copied from alone.
void CopyComponents(TProcContext& X, int Device, const QString& Where, int Key) {
  X.Exec(QStringLiteral(R"(
      INSERT INTO "CompleteSet" ("CmplIdDevice", "ModelKind", "CmplIdModel", "DateManufact",
        "CmplDateSet")
      SELECT ?, "ModelKind", "CmplIdModel", "DateManufact", ? FROM "CompleteSet"
      WHERE %1 ORDER BY "IdComponent")")
             .arg(Where),
         {Device, QDateTime::currentDateTime(), Key});
}

namespace {

// DeleteCompleteSet: the component and its history of places.
void DeleteCompleteSet(TProcContext& X) {
  X.Exec(QStringLiteral(R"(DELETE FROM "CompleteSet" WHERE "IdComponent" = ?)"),
         {X.ParamInt(QStringLiteral("@CompSet"))});
}

// CloneComponents: a copy of the component at the same device (see
// CopyComponents for what a copy carries).
void CloneComponents(TProcContext& X) {
  const int Id = X.ParamInt(QStringLiteral("@ID"));
  const QVariant Device = FirstValue(
      X, QStringLiteral(R"(SELECT "CmplIdDevice" FROM "CompleteSet" WHERE "IdComponent" = ?)"),
      {Id});
  if (!Device.isValid()) Refuse(QStringLiteral("Компонент не найден: возможно, его уже удалили."));
  CopyComponents(X, Device.toInt(), QStringLiteral(R"("IdComponent" = ?)"), Id);
}

// ExeElementMoveDocument: keeps the component's history of places in step
// with its document. The rows themselves are written by the database when a
// component gets a device, one per stored move, so this adds none of its own
// but for a component that has no history at all (it then gets the row of
// the place where it stands, dated its installation). The latest row then
// carries the component's incoming document and position. Running it again
// changes nothing.
void ExeElementMoveDocument(TProcContext& X) {
  const int Id = X.ParamInt(QStringLiteral("@EL"));
  X.Exec(QStringLiteral(R"(
      INSERT INTO "ComponentMove" ("IdComponent", "Moving", "IdDevice", "Place")
      SELECT c."IdComponent", COALESCE(c."CmplDateSet", %1), c."CmplIdDevice",
        CASE WHEN c."CmplIdDevice" IS NULL THEN 'Вне устройств' END
      FROM "CompleteSet" c WHERE c."IdComponent" = ?
        AND NOT EXISTS (SELECT 1 FROM "ComponentMove" m WHERE m."IdComponent" = c."IdComponent"))")
             .arg(X.Connection().BackEnd().Now()),
         {Id});
  X.Exec(QStringLiteral(R"(
      UPDATE "ComponentMove" SET
        "DocumentId" = (SELECT "DocumentId" FROM "CompleteSet" WHERE "IdComponent" = ?),
        "DocumentPosition" = (SELECT "DocumentPosition" FROM "CompleteSet" WHERE "IdComponent" = ?)
      WHERE "ID" = (SELECT MAX("ID") FROM "ComponentMove" WHERE "IdComponent" = ?))"),
         {Id, Id, Id});
}

} // namespace

void RegisterComponentProcedures() {
  Define("DeleteCompleteSet", {In("@CompSet", ftInteger)}, {}, true, &DeleteCompleteSet);
  Define("CloneComponents", {In("@ID", ftInteger)}, {}, true, &CloneComponents);
  Define("ExeElementMoveDocument", {In("@EL", ftInteger)}, {}, true, &ExeElementMoveDocument);
  // GridDisplacement: the places a component has stood at, the latest first
  // (where it stands now heads the list). A place is worded department ›
  // workplace › device while the device exists, else as it was recorded.
  DefineQuery("GridDisplacement", {In("@CS", ftInteger)},
              {{"ID", ftInteger, 0, R"(m."ID")"},
               {"Moving", ftDateTime, 0, R"(m."Moving")"},
               {"Place", ftString, 500,
                R"(COALESCE(substr(d."DprtName" || ' › ' || w."WrkpName" || ' › ' ||
                     COALESCE(k."KindName" || ' ', '') || COALESCE(v."DevcName", ''), 1, 500),
                   m."Place"))"}},
              R"(FROM "ComponentMove" m
                 LEFT JOIN "DeviceUnit" v ON v."IdDevice" = m."IdDevice"
                 LEFT JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
                 LEFT JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
                 LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind"
                 WHERE m."IdComponent" = ? ORDER BY m."Moving" DESC, m."ID" DESC)");
}
