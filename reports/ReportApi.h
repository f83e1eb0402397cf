#pragma once

#include <QByteArray>
#include <QString>

class TConnection;

/// The register read by other programs (monitoring, help desk, scripts):
/// JSON in UTF-8 with stable field names over the same data the report
/// pages show, read with the asking person's own login.
namespace Api {

/// An answer: its status and JSON body.
struct TAnswer {
  int Status = 200;
  QByteArray Json;
};

/// "{"error": {"code": …, "message": …}}" with the status.
TAnswer Error(int Status, const char* Code, const QString& Message);

/// The answer to a GET of `Path` (after "/api", e.g. "/devices/12") with
/// the query `Query` (percent-encoded, as asked): search, devices,
/// workplaces, documents, computers. Database errors go up to the caller.
TAnswer Answer(TConnection& C, const QString& Path, const QString& Query);

/// The OpenAPI description of the API (the repository's reports/openapi.json).
QByteArray Description();

} // namespace Api
