// The pick lists behind the lookup boxes of the editors.
#include "ProcHelpers.h"

namespace {

// LookKind: the kinds of a class in their order; the name carries the short
// name when it says something the name does not.
void LookKind(TProcContext& X) {
  X.SetResult(
      X.Exec(QStringLiteral(
                 "SELECT \"IdKind\" AS \"ID\", \"KindName\" || CASE WHEN \"ShortName\" IS NULL OR "
                 "\"ShortName\" = \"KindName\" THEN '' ELSE ', ' || \"ShortName\" END AS \"Name\", "
                 "\"KindType\" FROM \"Kind\" WHERE \"KindType\" = ? "
                 "ORDER BY COALESCE(\"KindOrder\", 0), \"IdKind\""),
             {X.ParamText(QStringLiteral("@TP"))}));
}

// LookUpModel: the models of a kind in their user-defined order.
void LookUpModel(TProcContext& X) {
  X.SetResult(X.Exec(
      QStringLiteral("SELECT \"IdModel\" AS \"ID\", COALESCE(\"ModlName\", \"ModlNumber\") "
                     "AS \"Name\", \"DisplayParameters\" AS \"Parameters\" FROM \"Model\" "
                     "WHERE \"ModlKind\" = ? ORDER BY COALESCE(\"ModlWeight\", 0), \"IdModel\""),
      {X.ParamInt(QStringLiteral("@KD"))}));
}

// LookUpClient: the firms by their display name.
void LookUpClient(TProcContext& X) {
  X.SetResult(
      X.Exec(QStringLiteral("SELECT \"IdClient\" AS \"ID\", \"DisplayName\" AS \"Name\" FROM "
                            "\"Client\" ORDER BY \"DisplayName\", \"IdClient\"")));
}

// LookUpTrademark: the trademarks by name.
void LookUpTrademark(TProcContext& X) {
  X.SetResult(X.Exec(
      QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Trademark\" ORDER BY \"Name\", \"ID\"")));
}

// LookUpDocument: the incoming documents, newest first, named by kind,
// number, date and supplier.
void LookUpDocument(TProcContext& X) {
  const QString Date = X.Connection().BackEnd().DayText(QStringLiteral("d.\"DocDate\""));
  X.SetResult(X.Exec(
      QStringLiteral(
          "SELECT d.\"IdDocument\" AS \"ID\", substr(COALESCE(k.\"Name\", d.\"DocKind\") || "
          "COALESCE(' № ' || d.\"DocNumber\", '') || COALESCE(' от ' || %1, '') || "
          "COALESCE(', ' || c.\"DisplayName\", ''), 1, 232) AS \"Name\", d.\"DocDate\" AS \"Date\" "
          "FROM \"Document\" d LEFT JOIN \"DocKind\" k ON k.\"ID\" = d.\"DocKind\" "
          "LEFT JOIN \"Client\" c ON c.\"IdClient\" = d.\"DocClient\" "
          "ORDER BY d.\"DocDate\" DESC, d.\"IdDocument\" DESC")
          .arg(Date)));
}

// LookupDeviceAtDepartment: the devices of one department, named with their
// workplace. With @R = 0 the department is that of the device at which
// component @CS stands; with @R = 1 that of device @CS. The device itself is
// always in the list; a component without a device gives an empty list.
void LookupDeviceAtDepartment(TProcContext& X) {
  const int Key = X.ParamInt(QStringLiteral("@CS"));
  const int Mode = X.ParamInt(QStringLiteral("@R"));
  const QVariant Device =
      Mode == 0 ? FirstValue(X,
                             QStringLiteral("SELECT \"CmplIdDevice\" FROM \"CompleteSet\" WHERE "
                                            "\"IdComponent\" = ?"),
                             QVariantList{Key})
                : QVariant(Key);
  X.SetResult(X.Exec(
      QStringLiteral(
          "SELECT v.\"IdDevice\" AS \"ID\", substr(COALESCE(k.\"KindName\" || ' ', '') || "
          "COALESCE(v.\"DevcName\", '') || ' — ' || w.\"WrkpName\", 1, 150) AS \"Name\" "
          "FROM \"DeviceUnit\" v JOIN \"Workplace\" w ON w.\"IdWorkplace\" = v.\"DevcIdWorkplace\" "
          "LEFT JOIN \"Kind\" k ON k.\"IdKind\" = v.\"DevcIdKind\" "
          "WHERE w.\"WrkpIdDepartment\" = (SELECT w2.\"WrkpIdDepartment\" FROM \"DeviceUnit\" v2 "
          "JOIN \"Workplace\" w2 ON w2.\"IdWorkplace\" = v2.\"DevcIdWorkplace\" WHERE "
          "v2.\"IdDevice\" = ?) "
          "ORDER BY COALESCE(w.\"WrkpOrder\", 0), w.\"IdWorkplace\", v.\"DevcName\", "
          "v.\"IdDevice\""),
      {VarIsClear(Device) ? QVariant(-1) : QVariant(Device.toInt())}));
}

} // namespace

void RegisterLookupProcedures() {
  Define("LookKind", {In("@TP", ftFixedChar, 1)},
         {Col("ID", ftSmallint), Col("Name", ftString, 52), Col("KindType", ftFixedChar, 1)}, false,
         &LookKind);
  Define("LookUpModel", {In("@KD", ftInteger)},
         {Col("ID", ftInteger), Col("Name", ftString, 60), Col("Parameters", ftString, 203)}, false,
         &LookUpModel);
  Define("LookUpClient", {}, {Col("ID", ftInteger), Col("Name", ftString, 122)}, false,
         &LookUpClient);
  Define("LookUpTrademark", {}, {Col("ID", ftSmallint), Col("Name", ftString, 122)}, false,
         &LookUpTrademark);
  Define("LookUpDocument", {},
         {Col("ID", ftInteger), Col("Name", ftString, 232), Col("Date", ftDateTime)}, false,
         &LookUpDocument);
  Define("LookupDeviceAtDepartment", {In("@CS", ftInteger), In("@R", ftInteger)},
         {Col("ID", ftInteger), Col("Name", ftString, 150)}, false, &LookupDeviceAtDepartment);
}
