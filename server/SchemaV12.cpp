// Schema version 12: the devices' index by workplace alone goes. The index
// of the tree's order (workplace, sort key, key) leads with the workplace
// and serves every look-up by it, while the one-column index led the
// planner to read the devices by workplace and sort each workplace's anew.
#include "Schema.h"

QStringList SchemaV12(TConnection& /*Db*/) {
  return {QStringLiteral(R"(DROP INDEX "DeviceUnit_Workplace")")};
}
