// The read-only API: each answer names its fields itself, so a change of a
// procedure's columns cannot rename what other programs read.
#include "ReportApi.h"

#include "FieldType.h"
#include "ReportParts.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrlQuery>

namespace Api {
namespace {

// A field of an answer: its JSON name and the column it comes from.
struct TName {
  // Both are plain pointers that own nothing; the tables below fill them with string literals.
  // They are read as Latin-1, so keep the names ASCII.
  const char* Json;
  const char* Field;
};

// Converts by the column's type, not by its content. Null is tested before the type, so a missing
// value reaches the reader as JSON null in every kind of column.
QJsonValue ValueOf(TField* F) {
  if (F->IsNull()) return QJsonValue::Null;
  switch (F->DataType()) {
  case ftSmallint:
  case ftInteger:
  case ftLargeint:
    return F->AsInteger();
  case ftBoolean:
    return F->AsBoolean();
  case ftFloat:
    return F->AsFloat();
  case ftCurrency:
  // A string and not a JSON number, because readers commonly take numbers as binary doubles, which
  // cannot hold an amount like 0.1 exactly.
  case ftBCD:
    // Money as exact text: "1234.5000".
    return F->AsCurrency().ToString();
  case ftDate:
    return F->AsDateTime().date().toString(Qt::ISODate);
  case ftDateTime: {
    const QDateTime T = F->AsDateTime();
    // A time of exactly 00:00 is dropped and only the date written; any other value has date, "T"
    // and time. One column can therefore give both forms, and a reader must accept either.
    return T.time() == QTime(0, 0) ? T.date().toString(Qt::ISODate) : T.toString(Qt::ISODate);
  }
  default:
    return F->AsString();
  }
}

// Reads the row the data set stands on and does not move it. QJsonObject sorts its keys, so the
// order of Names does not show in the answer.
QJsonObject Row(TDataSet& D, const QList<TName>& Names) {
  QJsonObject O;
  for (const TName& N : Names)
    O.insert(QLatin1String(N.Json), ValueOf(D.FieldByName(QLatin1String(N.Field))));
  return O;
}

// Starts again from the first row and leaves the data set at its end. With no rows the result is
// an empty array, so a list in an answer is present even when there is nothing in it.
QJsonArray Rows(TDataSet& D, const QList<TName>& Names) {
  QJsonArray A;
  for (D.First(); !D.Eof(); D.Next())
    A.append(Row(D, Names));
  return A;
}

TAnswer Ok(const QJsonObject& O) {
  return {200, QJsonDocument(O).toJson(QJsonDocument::Compact)};
}

// What opens a Russian sentence ending in "нет" and must be in the genitive: "Устройства" gives
// "Устройства с кодом 5 в реестре нет."
TAnswer Missing(const QString& What, int Id) {
  return Error(404, "not_found", QStringLiteral("%1 с кодом %2 в реестре нет.").arg(What).arg(Id));
}

// The card decides whether the device exists. Its parts are asked for only after that, so an
// unknown number costs one procedure and gives 404, while a device without parts gives 200 with
// empty "components".
TAnswer Device(TConnection& C, int Id) {
  auto Card = Report::Procedure(C, "ReportDevice", {{"@DV", Id}});
  if (Card->IsEmpty()) return Missing(QStringLiteral("Устройства"), Id);
  QJsonObject O = Row(*Card, {{"id", "ID"},
                              {"kind", "Kind"},
                              {"name", "Name"},
                              {"itNumber", "Number"},
                              {"depreciation", "Depreciation"},
                              {"networkName", "Domain"},
                              {"used", "Used"},
                              {"preventionNeeded", "PreventionNeed"},
                              {"prevention", "Prevention"},
                              {"description", "Description"},
                              {"department", "Department"},
                              {"workplace", "Workplace"},
                              {"phone", "Phone"}});
  auto Items = Report::Procedure(C, "ReportDeviceItems", {{"@DV", Id}});
  O.insert(QStringLiteral("components"), Rows(*Items, {{"class", "Class"},
                                                       {"kind", "Kind"},
                                                       {"model", "Model"},
                                                       {"serial", "NumberManufact"},
                                                       {"number", "Number"},
                                                       {"warrantyMonths", "Warranty"},
                                                       {"soldOn", "DateSeller"},
                                                       {"documentNumber", "DocNumber"},
                                                       {"documentDate", "DocDate"}}));
  return Ok(O);
}

// Follows the same two steps as Device(): the workplace itself or 404, then its devices, possibly
// none. The devices here carry a short set of fields under the same JSON names as in the full
// card; keep the two in step when renaming.
TAnswer Workplace(TConnection& C, int Id) {
  auto Place = Report::Procedure(C, "ReportWorkplace", {{"@WP", Id}});
  if (Place->IsEmpty()) return Missing(QStringLiteral("Рабочего места"), Id);
  QJsonObject O = Row(*Place, {{"id", "ID"},
                               {"name", "Name"},
                               {"department", "Department"},
                               {"phone", "Phone"},
                               {"user", "User"},
                               {"login", "Login"}});
  auto Devices = Report::Procedure(C, "ReportWorkplaceDevices", {{"@WP", Id}});
  O.insert(QStringLiteral("devices"), Rows(*Devices, {{"id", "ID"},
                                                      {"kind", "Kind"},
                                                      {"name", "Name"},
                                                      {"itNumber", "Number"},
                                                      {"networkName", "Domain"}}));
  return Ok(O);
}

TAnswer Document(TConnection& C, int Id) {
  auto Doc = Report::Procedure(C, "ReportDocument", {{"@DOC", Id}});
  if (Doc->IsEmpty()) return Missing(QStringLiteral("Документа"), Id);
  QJsonObject O = Row(*Doc, {{"id", "ID"},
                             {"kind", "Kind"},
                             {"number", "Number"},
                             {"date", "Date"},
                             {"supplier", "Supplier"},
                             {"note", "Note"},
                             {"sum", "Sum"}});
  // This procedure takes the document's number as @ID, where the one above takes @DOC.
  auto Items = Report::Procedure(C, "GridDocumentPosition", {{"@ID", Id}});
  // Column names do not carry one meaning across procedures: "Warranty" is published as
  // "warrantyUntil" here and as "warrantyMonths" among a device's components. Each list therefore
  // needs its own table of names.
  O.insert(QStringLiteral("positions"), Rows(*Items, {{"componentId", "ID"},
                                                      {"position", "Position"},
                                                      {"kind", "Kind"},
                                                      {"model", "Model"},
                                                      {"number", "Number"},
                                                      {"price", "Price"},
                                                      {"deviceId", "IDDevice"},
                                                      {"department", "Department"},
                                                      {"workplace", "Place"},
                                                      {"device", "Device"},
                                                      {"warrantyUntil", "Warranty"},
                                                      {"manufactured", "Manufact"}}));
  return Ok(O);
}

// There is no number to look up, so an empty list is a normal 200 answer and not a 404.
TAnswer Computers(TConnection& C) {
  auto List = Report::Procedure(C, "ReportComputerList");
  return Ok({{QStringLiteral("computers"), Rows(*List, {{"id", "ID"},
                                                        {"networkName", "Domain"},
                                                        {"department", "Department"},
                                                        {"workplace", "Workplace"},
                                                        {"phone", "Phone"},
                                                        {"user", "User"},
                                                        {"online", "OnLine"}})}});
}

TAnswer Search(TConnection& C, const QString& Text) {
  // Counted after trimming, so a single letter with blanks around it is refused before the
  // database is asked. A request without q arrives here as empty text and gets the same 400.
  if (Text.trimmed().size() < 2)
    return Error(400, "bad_request",
                 QStringLiteral("Укажите, что искать: параметр q из двух знаков и более."));
  auto Hits = Report::Procedure(C, "GridSearch", {{"@P", TextLeft(Text.trimmed(), 250)}});
  // The procedure marks each hit with a letter in "Kind"; readers get a word instead. A letter not
  // listed here becomes "other", so a new kind of record does not break the answer.
  static const QHash<QString, QString> Types = {{QStringLiteral("D"), QStringLiteral("department")},
                                                {QStringLiteral("W"), QStringLiteral("workplace")},
                                                {QStringLiteral("V"), QStringLiteral("device")},
                                                {QStringLiteral("H"), QStringLiteral("component")},
                                                {QStringLiteral("M"), QStringLiteral("material")},
                                                {QStringLiteral("S"), QStringLiteral("software")}};
  QJsonArray Found;
  // Rows() is not used because each object needs "type" added, which is translated from its column
  // and not copied.
  for (Hits->First(); !Hits->Eof(); Hits->Next()) {
    QJsonObject O = Row(
        *Hits, {{"id", "ID"}, {"name", "Name"}, {"modelId", "Model"}, {"documentId", "Document"}});
    O.insert(QStringLiteral("type"),
             Types.value(Hits->FieldByName(QStringLiteral("Kind"))->AsString(),
                         QStringLiteral("other")));
    Found.append(O);
  }
  // "query" echoes the whole trimmed text, not the value cut for the procedure. @More is not
  // passed in above; it is read back from the procedure's parameters once the rows have been gone
  // through.
  return Ok({{QStringLiteral("query"), Text.trimmed()},
             {QStringLiteral("more"),
              Hits->Parameters().ParamByName(QStringLiteral("@More")).Value().toBool()},
             {QStringLiteral("results"), Found}});
}

} // namespace

// Code is the fixed word for programs to test and must stay stable; Message is text for people and
// may be reworded.
TAnswer Error(int Status, const char* Code, const QString& Message) {
  return {Status,
          QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                     QJsonObject{{QStringLiteral("code"), QLatin1String(Code)},
                                                 {QStringLiteral("message"), Message}}}})
              .toJson(QJsonDocument::Compact)};
}

// Chooses the answer by the path alone. The two fixed paths must match exactly, so "/computers/5"
// falls through to the pattern, does not match it and ends as 404.
TAnswer Answer(TConnection& C, const QString& Path, const QString& Query) {
  if (Path == u"/search") {
    const QUrlQuery Q(Query);
    // Decoding happens after the query is split, so an encoded "&" (%26) stays part of the
    // searched text. QUrlQuery leaves "+" as a plus sign; a blank has to come as %20.
    return Search(C, Q.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
  }
  if (Path == u"/computers") return Computers(C);
  // The last part accepts anything but a slash, even nothing, so that a bad number is told apart
  // from a bad address: "/devices/abc" and "/devices/" give 400, "/devices/1/2" gives 404.
  static const QRegularExpression Item(QStringLiteral("^/(devices|workplaces|documents)/([^/]*)$"));
  const QRegularExpressionMatch M = Item.match(Path);
  if (!M.hasMatch())
    return Error(404, "not_found", QStringLiteral("По адресу «/api%1» ничего нет.").arg(Path));
  bool Number = false;
  // toInt() also fails on a number beyond int, so 2147483648 gets 400 as "abc" does, instead of
  // wrapping round to another record.
  const int Id = M.captured(2).toInt(&Number);
  if (!Number || Id <= 0)
    return Error(400, "bad_request",
                 QStringLiteral("Код «%1» — не номер записи: ожидается целое число больше нуля.")
                     .arg(M.captured(2)));
  if (M.captured(1) == u"devices") return Device(C, Id);
  if (M.captured(1) == u"workplaces") return Workplace(C, Id);
  // Only "documents" is left here by the pattern. A kind added to the pattern without its own
  // branch above would be answered as a document.
  return Document(C, Id);
}

} // namespace Api
