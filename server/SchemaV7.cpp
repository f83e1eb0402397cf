// Schema version 7: departments and workplaces indexed in display order, so
// that a walk of the register in placement order (the placement tree, a
// search with many hits) reads them in that order instead of sorting them,
// and can stop at its first rows.
#include "Schema.h"

QStringList SchemaV7(TConnection&) {
  return {
      QStringLiteral(
          R"(CREATE INDEX "Department_Order" ON "Department" (COALESCE("DprtOrder", 0), "IdDepartment"))"),
      QStringLiteral(R"(CREATE INDEX "Workplace_Order" ON "Workplace"
                          ("WrkpIdDepartment", COALESCE("WrkpOrder", 0), "IdWorkplace"))"),
  };
}
