// What an object hangs on: the chain of keys above a component, model, kind,
// device or workplace. A missing object gives no row.
#include "ProcHelpers.h"

// Each chain binds its one parameter to the ? in its WHERE and reads upwards from that row. Tables
// above it are mostly LEFT JOINs, so a missing link leaves Null keys instead of losing the row.
// The exception is the model here: a component without one gives no row. "Client" is joined twice,
// as s for the document's supplier and as p for the model's producer; a component with no document
// has Null in the document and both shipper keys.
void RegisterChainProcedures() {
  DefineQuery("ChainComponent", {In("@CM", ftInteger)},
              {{"IDComponent", ftInteger, 0, R"(c."IdComponent")"},
               {"IDDevice", ftInteger, 0, R"(c."CmplIdDevice")"},
               {"IDModel", ftInteger, 0, R"(c."CmplIdModel")"},
               {"IDKind", ftSmallint, 0, R"(m."ModlKind")"},
               {"IDType", ftFixedChar, 1, R"(k."KindType")"},
               {"IDDocument", ftInteger, 0, R"(c."DocumentId")"},
               {"NBPosition", ftSmallint, 0, R"(c."DocumentPosition")"},
               {"IDShipper", ftInteger, 0, R"(d."DocClient")"},
               {"IDShipperTM", ftSmallint, 0, R"(s."Trademark")"},
               {"IDProducer", ftInteger, 0, R"(m."ModlIdProducer")"},
               {"IDProducerTM", ftSmallint, 0, R"(p."Trademark")"}},
              R"(FROM "CompleteSet" c JOIN "Model" m ON m."IdModel" = c."CmplIdModel"
                 LEFT JOIN "Kind" k ON k."IdKind" = m."ModlKind"
                 LEFT JOIN "Document" d ON d."IdDocument" = c."DocumentId"
                 LEFT JOIN "Client" s ON s."IdClient" = d."DocClient"
                 LEFT JOIN "Client" p ON p."IdClient" = m."ModlIdProducer"
                 WHERE c."IdComponent" = ?)");
  // The upper part of ChainComponent, starting at the model. A model without a producer still
  // gives its row, with both producer keys Null.
  DefineQuery("ChainModel", {In("@MD", ftInteger)},
              {{"IDModel", ftInteger, 0, R"(m."IdModel")"},
               {"IDKind", ftSmallint, 0, R"(m."ModlKind")"},
               {"IDType", ftFixedChar, 1, R"(k."KindType")"},
               {"IDProducer", ftInteger, 0, R"(m."ModlIdProducer")"},
               {"IDProducerTM", ftSmallint, 0, R"(p."Trademark")"}},
              R"(FROM "Model" m LEFT JOIN "Kind" k ON k."IdKind" = m."ModlKind"
                 LEFT JOIN "Client" p ON p."IdClient" = m."ModlIdProducer"
                 WHERE m."IdModel" = ?)");
  DefineQuery(
      "ChainKind", {In("@KD", ftInteger)},
      {{"IDKind", ftSmallint, 0, R"("IdKind")"}, {"IDType", ftFixedChar, 1, R"("KindType")"}},
      R"(FROM "Kind" WHERE "IdKind" = ?)");
  // The workplace key is read from the device itself, so it is given even when no such workplace
  // exists; only the department, which comes from the joined row, is then Null.
  DefineQuery(
      "ChainDevice", {In("@DV", ftInteger)},
      {{"IDDevice", ftInteger, 0, R"(v."IdDevice")"},
       {"IDKind", ftSmallint, 0, R"(v."DevcIdKind")"},
       {"IDWorkplace", ftInteger, 0, R"(v."DevcIdWorkplace")"},
       {"IDDepartment", ftInteger, 0, R"(w."WrkpIdDepartment")"}},
      R"(FROM "DeviceUnit" v LEFT JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
                 WHERE v."IdDevice" = ?)");
  // The department key is given as stored in the workplace, without a look at "Department".
  DefineQuery("ChainWorkplace", {In("@WP", ftInteger)},
              {{"IDWorkplace", ftInteger, 0, R"("IdWorkplace")"},
               {"IDDepartment", ftInteger, 0, R"("WrkpIdDepartment")"}},
              R"(FROM "Workplace" WHERE "IdWorkplace" = ?)");
}
