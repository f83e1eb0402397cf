// Schema version 17: the summary's counts without reading every component.
// The days of manufacture with the model, and the warranties with the days
// they start from, are indexed for the components that have them only, so
// that a register of undated components pays nothing on its writes.
#include "Schema.h"

QStringList SchemaV17(TConnection&) {
  return {
      QStringLiteral(
          R"(CREATE INDEX "CompleteSet_Made" ON "CompleteSet" ("DateManufact", "CmplIdModel")
          WHERE "DateManufact" IS NOT NULL)"),
      QStringLiteral(R"(CREATE INDEX "CompleteSet_Warranty" ON "CompleteSet"
          ("Warranty", "DateSeller", "CmplDateSet", "DocumentId") WHERE "Warranty" IS NOT NULL)"),
  };
}
