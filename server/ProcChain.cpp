// What an object hangs on: the chain of keys above a component, model, kind,
// device or workplace. A missing object gives no row.
#include "ProcHelpers.h"

namespace {

void ChainComponent(TProcContext& X) {
  X.SetResult(
      X.Exec(QStringLiteral(
                 "SELECT c.\"IdComponent\" AS \"IDComponent\", c.\"CmplIdDevice\" AS \"IDDevice\", "
                 "c.\"CmplIdModel\" AS \"IDModel\", m.\"ModlKind\" AS \"IDKind\", k.\"KindType\" "
                 "AS \"IDType\", "
                 "c.\"DocumentId\" AS \"IDDocument\", c.\"DocumentPosition\" AS \"NBPosition\", "
                 "d.\"DocClient\" AS \"IDShipper\", s.\"Trademark\" AS \"IDShipperTM\", "
                 "m.\"ModlIdProducer\" AS \"IDProducer\", p.\"Trademark\" AS \"IDProducerTM\" "
                 "FROM \"CompleteSet\" c JOIN \"Model\" m ON m.\"IdModel\" = c.\"CmplIdModel\" "
                 "LEFT JOIN \"Kind\" k ON k.\"IdKind\" = m.\"ModlKind\" "
                 "LEFT JOIN \"Document\" d ON d.\"IdDocument\" = c.\"DocumentId\" "
                 "LEFT JOIN \"Client\" s ON s.\"IdClient\" = d.\"DocClient\" "
                 "LEFT JOIN \"Client\" p ON p.\"IdClient\" = m.\"ModlIdProducer\" "
                 "WHERE c.\"IdComponent\" = ?"),
             {X.ParamInt(QStringLiteral("@CM"))}));
}

void ChainModel(TProcContext& X) {
  X.SetResult(
      X.Exec(QStringLiteral("SELECT m.\"IdModel\" AS \"IDModel\", m.\"ModlKind\" AS \"IDKind\", "
                            "k.\"KindType\" AS \"IDType\", m.\"ModlIdProducer\" AS \"IDProducer\", "
                            "p.\"Trademark\" AS \"IDProducerTM\" FROM \"Model\" m "
                            "LEFT JOIN \"Kind\" k ON k.\"IdKind\" = m.\"ModlKind\" "
                            "LEFT JOIN \"Client\" p ON p.\"IdClient\" = m.\"ModlIdProducer\" WHERE "
                            "m.\"IdModel\" = ?"),
             {X.ParamInt(QStringLiteral("@MD"))}));
}

void ChainKind(TProcContext& X) {
  X.SetResult(
      X.Exec(QStringLiteral("SELECT \"IdKind\" AS \"IDKind\", \"KindType\" AS \"IDType\" FROM "
                            "\"Kind\" WHERE \"IdKind\" = ?"),
             {X.ParamInt(QStringLiteral("@KD"))}));
}

void ChainDevice(TProcContext& X) {
  X.SetResult(X.Exec(
      QStringLiteral(
          "SELECT v.\"IdDevice\" AS \"IDDevice\", v.\"DevcIdKind\" AS \"IDKind\", "
          "v.\"DevcIdWorkplace\" AS \"IDWorkplace\", w.\"WrkpIdDepartment\" AS \"IDDepartment\" "
          "FROM \"DeviceUnit\" v LEFT JOIN \"Workplace\" w ON w.\"IdWorkplace\" = "
          "v.\"DevcIdWorkplace\" "
          "WHERE v.\"IdDevice\" = ?"),
      {X.ParamInt(QStringLiteral("@DV"))}));
}

void ChainWorkplace(TProcContext& X) {
  X.SetResult(
      X.Exec(QStringLiteral("SELECT \"IdWorkplace\" AS \"IDWorkplace\", \"WrkpIdDepartment\" AS "
                            "\"IDDepartment\" FROM \"Workplace\" WHERE \"IdWorkplace\" = ?"),
             {X.ParamInt(QStringLiteral("@WP"))}));
}

} // namespace

void RegisterChainProcedures() {
  Define("ChainComponent", {In("@CM", ftInteger)},
         {Col("IDComponent", ftInteger), Col("IDDevice", ftInteger), Col("IDModel", ftInteger),
          Col("IDKind", ftSmallint), Col("IDType", ftFixedChar, 1), Col("IDDocument", ftInteger),
          Col("NBPosition", ftSmallint), Col("IDShipper", ftInteger),
          Col("IDShipperTM", ftSmallint), Col("IDProducer", ftInteger),
          Col("IDProducerTM", ftSmallint)},
         false, &ChainComponent);
  Define("ChainModel", {In("@MD", ftInteger)},
         {Col("IDModel", ftInteger), Col("IDKind", ftSmallint), Col("IDType", ftFixedChar, 1),
          Col("IDProducer", ftInteger), Col("IDProducerTM", ftSmallint)},
         false, &ChainModel);
  Define("ChainKind", {In("@KD", ftInteger)},
         {Col("IDKind", ftSmallint), Col("IDType", ftFixedChar, 1)}, false, &ChainKind);
  Define("ChainDevice", {In("@DV", ftInteger)},
         {Col("IDDevice", ftInteger), Col("IDKind", ftSmallint), Col("IDWorkplace", ftInteger),
          Col("IDDepartment", ftInteger)},
         false, &ChainDevice);
  Define("ChainWorkplace", {In("@WP", ftInteger)},
         {Col("IDWorkplace", ftInteger), Col("IDDepartment", ftInteger)}, false, &ChainWorkplace);
}
