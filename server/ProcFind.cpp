// The find procedures behind the find dialogs. Each matches a fragment of
// text anywhere in what its dialog's hint announces, letter case ignored
// (Cyrillic as well as Latin), and finds nothing for a blank text or for the
// hint itself, which the dialogs search for while their box is empty.
#include "FindHints.h"
#include "ProcHelpers.h"

namespace {

// Runs a search whose WHERE clause holds one "?" per matched column, or
// returns the empty result of the declared columns when there is nothing to
// search for.
void Search(TProcContext& X, const char* Hint, const QList<TColumnDef>& Columns,
            const QString& Select, const QStringList& Matched, const QString& OrderBy) {
  const QString Text = SearchText(X, Hint);
  if (Text.isEmpty()) {
    TResultSet Empty;
    Empty.Columns = Columns;
    X.SetResult(std::move(Empty));
    return;
  }
  const TBackEnd& D = X.Connection().BackEnd();
  QStringList Conditions;
  QVariantList Binds;
  const QString Pattern = ContainsPattern(Text);
  for (const QString& Column : Matched) {
    Conditions.append(D.Upper(Column) + QStringLiteral(" LIKE ? ESCAPE '\\'"));
    Binds.append(Pattern);
  }
  X.SetResult(X.Exec(Select + QStringLiteral(" WHERE ") + Conditions.join(QStringLiteral(" OR ")) +
                         QStringLiteral(" ORDER BY ") + OrderBy,
                     Binds));
}


// FindDepartment: by name and additional names.
void FindDepartment(TProcContext& X) {
  Search(X, FindHints::Department, {Col("ID", ftInteger), Col("Name", ftString, 50)},
         QStringLiteral(
             "SELECT d.\"IdDepartment\" AS \"ID\", substr(d.\"DprtName\", 1, 50) AS \"Name\" "
             "FROM \"Department\" d"),
         {QStringLiteral("d.\"DprtName\""), QStringLiteral("d.\"Synonym\"")},
         QStringLiteral("d.\"DprtName\", d.\"IdDepartment\""));
}

// FindWorkplace: by name, additional names, telephone and the user's name or
// login; the hit shows the department, telephone and user as well.
void FindWorkplace(TProcContext& X) {
  Search(
      X, FindHints::Workplace, {Col("ID", ftInteger), Col("Name", ftString, 250)},
      QStringLiteral(
          "SELECT w.\"IdWorkplace\" AS \"ID\", substr(w.\"WrkpName\" || ' — ' || d.\"DprtName\" || "
          "COALESCE(', тел. ' || w.\"Phone\", '') || COALESCE(', ' || u.\"Name\", ''), 1, 250) AS "
          "\"Name\" "
          "FROM \"Workplace\" w JOIN \"Department\" d ON d.\"IdDepartment\" = "
          "w.\"WrkpIdDepartment\" "
          "LEFT JOIN \"User\" u ON u.\"ID\" = w.\"User\""),
      {QStringLiteral("w.\"WrkpName\""), QStringLiteral("w.\"Synonym\""),
       QStringLiteral("w.\"Phone\""), QStringLiteral("u.\"Name\""), QStringLiteral("u.\"Login\"")},
      QStringLiteral("w.\"WrkpName\", w.\"IdWorkplace\""));
}

// FindDevice: the extended search: the device's name, kind, number and
// network name, and the name of its workplace and department.
void FindDevice(TProcContext& X) {
  Search(
      X, FindHints::Device, {Col("ID", ftInteger), Col("Name", ftString, 250)},
      QStringLiteral(
          "SELECT v.\"IdDevice\" AS \"ID\", substr(COALESCE(k.\"KindName\" || ' ', '') || "
          "COALESCE(v.\"DevcName\", '') || COALESCE(' № ' || v.\"DevcNumber\", '') || ' — ' || "
          "w.\"WrkpName\" || ' (' || d.\"DprtName\" || ')', 1, 250) AS \"Name\" "
          "FROM \"DeviceUnit\" v JOIN \"Workplace\" w ON w.\"IdWorkplace\" = v.\"DevcIdWorkplace\" "
          "JOIN \"Department\" d ON d.\"IdDepartment\" = w.\"WrkpIdDepartment\" "
          "LEFT JOIN \"Kind\" k ON k.\"IdKind\" = v.\"DevcIdKind\""),
      {QStringLiteral("v.\"DevcName\""), QStringLiteral("k.\"KindName\""),
       QStringLiteral("v.\"DevcNumber\""), QStringLiteral("v.\"Domain\""),
       QStringLiteral("w.\"WrkpName\""), QStringLiteral("d.\"DprtName\"")},
      QStringLiteral("v.\"DevcName\", v.\"IdDevice\""));
}

// FindKind: by name and short name; the hit names its class.
void FindKind(TProcContext& X) {
  Search(X, FindHints::Kind,
         {Col("ID", ftSmallint), Col("Name", ftString, 250), Col("KindType", ftFixedChar, 1)},
         QStringLiteral(
             "SELECT k.\"IdKind\" AS \"ID\", k.\"KindName\" || ' (' || CASE k.\"KindType\" "
             "WHEN 'D' THEN 'устройства' WHEN 'H' THEN 'комплектующие' WHEN 'M' THEN 'материалы' "
             "ELSE 'программы' END || ')' AS \"Name\", k.\"KindType\" AS \"KindType\" FROM "
             "\"Kind\" k"),
         {QStringLiteral("k.\"KindName\""), QStringLiteral("k.\"ShortName\"")},
         QStringLiteral("k.\"KindName\", k.\"IdKind\""));
}

// FindModel: by name, number, characteristics and producer.
void FindModel(TProcContext& X) {
  Search(X, FindHints::Model,
         {Col("ID", ftInteger), Col("Name", ftString, 250), Col("Kind", ftSmallint),
          Col("KindType", ftFixedChar, 1)},
         QStringLiteral("SELECT m.\"IdModel\" AS \"ID\", substr(COALESCE(m.\"ModlName\", "
                        "m.\"ModlNumber\", '') || "
                        "CASE WHEN m.\"DisplayParameters\" = '' THEN '' ELSE ', ' || "
                        "m.\"DisplayParameters\" END || "
                        "' — ' || k.\"KindName\", 1, 250) AS \"Name\", m.\"ModlKind\" AS \"Kind\", "
                        "k.\"KindType\" AS \"KindType\" FROM \"Model\" m JOIN \"Kind\" k ON "
                        "k.\"IdKind\" = m.\"ModlKind\" "
                        "LEFT JOIN \"Client\" c ON c.\"IdClient\" = m.\"ModlIdProducer\""),
         {QStringLiteral("m.\"ModlName\""), QStringLiteral("m.\"ModlNumber\""),
          QStringLiteral("m.\"ModlParametersValue\""), QStringLiteral("c.\"DisplayName\"")},
         QStringLiteral("m.\"ModlName\", m.\"IdModel\""));
}

QList<TParameter> SearchParams() {
  return {In("@NM", ftString, 150)};
}

} // namespace

void RegisterFindProcedures() {
  // The base of the find dialogs searches nothing.
  Define("FindBase", {}, {Col("ID", ftInteger), Col("Name", ftString, 50)}, false,
         [](TProcContext& X) {
           TResultSet Empty;
           Empty.Columns = {Col("ID", ftInteger), Col("Name", ftString, 50)};
           X.SetResult(std::move(Empty));
         });
  Define("FindDepartment", SearchParams(), {Col("ID", ftInteger), Col("Name", ftString, 50)}, false,
         &FindDepartment);
  Define("FindWorkplace", SearchParams(), {Col("ID", ftInteger), Col("Name", ftString, 250)}, false,
         &FindWorkplace);
  Define("FindDevice", SearchParams(), {Col("ID", ftInteger), Col("Name", ftString, 250)}, false,
         &FindDevice);
  Define("FindKind", SearchParams(),
         {Col("ID", ftSmallint), Col("Name", ftString, 250), Col("KindType", ftFixedChar, 1)},
         false, &FindKind);
  Define("FindModel", SearchParams(),
         {Col("ID", ftInteger), Col("Name", ftString, 250), Col("Kind", ftSmallint),
          Col("KindType", ftFixedChar, 1)},
         false, &FindModel);
}
