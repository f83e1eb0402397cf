#include "TimeZone.h"

#include <QFileInfo>
#include <QtGlobal>
#include <ctime>

void ReadTimeZoneOnce() {
  if (qEnvironmentVariableIsSet("TZ")) return;
  const char* const Zone = "/etc/localtime";
  if (!QFileInfo::exists(QLatin1String(Zone))) return;
  // ":" names a zone file; the same name each time is not looked at again.
  qputenv("TZ", QByteArray(":") + Zone);
  tzset();
}
