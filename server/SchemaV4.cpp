// Schema version 4: devices keep the lower case of their names as a sort
// key, indexed with their workplace, so that the placement tree reads them in
// display order instead of sorting them itself. The key is kept by a trigger
// on every write, whoever writes.
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV4(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  const QString Key = D.Lower(QStringLiteral(R"(NEW."DevcName")"));
  QStringList R{
      QStringLiteral(R"(ALTER TABLE "DeviceUnit" ADD COLUMN "DevcSortKey" %1)")
          .arg(D.TypeName(ftString, 50)),
      QStringLiteral(R"(UPDATE "DeviceUnit" SET "DevcSortKey" = %1)")
          .arg(D.Lower(QStringLiteral(R"("DevcName")"))),
      QStringLiteral(
          R"(CREATE INDEX "DeviceUnit_Order" ON "DeviceUnit" ("DevcIdWorkplace", %1, "IdDevice"))")
          .arg(D.BinaryOrder(QStringLiteral(R"("DevcSortKey")"))),
  };
  R.append(D.TriggerText(
      {QStringLiteral("DeviceUnit_sortkey"),
       QStringLiteral("DeviceUnit"),
       {{TTrigger::Insert, {}, {}, Key}, {TTrigger::Update, {QStringLiteral("DevcName")}, {}, Key}},
       QStringLiteral("DevcSortKey"),
       QStringLiteral("IdDevice")}));
  return R;
}
