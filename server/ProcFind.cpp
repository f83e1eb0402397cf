// The find procedures behind the find dialogs. Each matches a fragment of
// text anywhere in what its dialog's hint announces, letter case ignored
// (Cyrillic as well as Latin), and finds nothing for a blank text or for the
// hint itself, which the dialogs search for while their box is empty.
#include "FindHints.h"
#include "ProcHelpers.h"

namespace {

// A find procedure: the columns of its hits, the statement's FROM part, the
// columns the text is looked for in, and the order of the hits.
struct TSearch {
  const char* Procedure;
  const char* Hint;
  QList<TQueryColumn> Columns;
  const char* From;
  QList<const char*> Matched;
  const char* OrderBy;
};

// Runs a search with one LIKE per matched column, or returns the empty
// result of the declared columns when there is nothing to search for.
void Search(TProcContext& X, const TSearch& S) {
  const QString Text = SearchText(X, S.Hint);
  if (Text.isEmpty()) {
    TResultSet Empty;
    Empty.Columns = ColumnsOf(S.Columns);
    X.SetResult(std::move(Empty));
    return;
  }
  const TBackEnd& D = X.Connection().BackEnd();
  QStringList Conditions;
  QVariantList Binds;
  const QString Pattern = ContainsPattern(Text);
  for (const char* Column : S.Matched) {
    Conditions.append(D.Upper(QString::fromUtf8(Column)) + QStringLiteral(R"( LIKE ? ESCAPE '\')"));
    Binds.append(Pattern);
  }
  X.SetResult(X.Exec(SelectOf(S.Columns) + QLatin1Char(' ') + QString::fromUtf8(S.From) +
                         QStringLiteral(" WHERE ") + Conditions.join(QStringLiteral(" OR ")) +
                         QStringLiteral(" ORDER BY ") + QString::fromUtf8(S.OrderBy),
                     Binds));
}

const QList<TSearch>& Searches() {
  static const QList<TSearch> List = {
      // FindDepartment: by name and additional names.
      {"FindDepartment",
       FindHints::Department,
       {{"ID", ftInteger, 0, R"(d."IdDepartment")"},
        {"Name", ftString, 50, R"(substr(d."DprtName", 1, 50))"}},
       R"(FROM "Department" d)",
       {R"(d."DprtName")", R"(d."Synonym")"},
       R"(d."DprtName", d."IdDepartment")"},
      // FindWorkplace: by name, additional names, telephone and the user's
      // name or login; the hit shows the department, telephone and user too.
      {"FindWorkplace",
       FindHints::Workplace,
       {{"ID", ftInteger, 0, R"(w."IdWorkplace")"},
        {"Name", ftString, 250,
         R"(substr(w."WrkpName" || ' — ' || d."DprtName" || COALESCE(', тел. ' || w."Phone", '') ||
            COALESCE(', ' || u."Name", ''), 1, 250))"}},
       R"(FROM "Workplace" w JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
          LEFT JOIN "User" u ON u."ID" = w."User")",
       {R"(w."WrkpName")", R"(w."Synonym")", R"(w."Phone")", R"(u."Name")", R"(u."Login")"},
       R"(w."WrkpName", w."IdWorkplace")"},
      // FindDevice: the extended search: the device's name, kind, number and
      // network name, and the name of its workplace and department.
      {"FindDevice",
       FindHints::Device,
       {{"ID", ftInteger, 0, R"(v."IdDevice")"},
        {"Name", ftString, 250,
         R"(substr(COALESCE(k."KindName" || ' ', '') || COALESCE(v."DevcName", '') ||
            COALESCE(' № ' || v."DevcNumber", '') || ' — ' || w."WrkpName" ||
            ' (' || d."DprtName" || ')', 1, 250))"}},
       R"(FROM "DeviceUnit" v JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
          JOIN "Department" d ON d."IdDepartment" = w."WrkpIdDepartment"
          LEFT JOIN "Kind" k ON k."IdKind" = v."DevcIdKind")",
       {R"(v."DevcName")", R"(k."KindName")", R"(v."DevcNumber")", R"(v."Domain")",
        R"(w."WrkpName")", R"(d."DprtName")"},
       R"(v."DevcName", v."IdDevice")"},
      // FindKind: by name and short name; the hit names its class.
      {"FindKind",
       FindHints::Kind,
       {{"ID", ftSmallint, 0, R"(k."IdKind")"},
        {"Name", ftString, 250,
         R"(k."KindName" || ' (' || CASE k."KindType" WHEN 'D' THEN 'устройства'
            WHEN 'H' THEN 'комплектующие' WHEN 'M' THEN 'материалы' ELSE 'программы' END || ')')"},
        {"KindType", ftFixedChar, 1, R"(k."KindType")"}},
       R"(FROM "Kind" k)",
       {R"(k."KindName")", R"(k."ShortName")"},
       R"(k."KindName", k."IdKind")"},
      // FindModel: by name, number, characteristics and producer.
      {"FindModel",
       FindHints::Model,
       {{"ID", ftInteger, 0, R"(m."IdModel")"},
        {"Name", ftString, 250,
         R"(substr(COALESCE(m."ModlName", m."ModlNumber", '') ||
            CASE WHEN m."DisplayParameters" = '' THEN '' ELSE ', ' || m."DisplayParameters" END ||
            ' — ' || k."KindName", 1, 250))"},
        {"Kind", ftSmallint, 0, R"(m."ModlKind")"},
        {"KindType", ftFixedChar, 1, R"(k."KindType")"}},
       R"(FROM "Model" m JOIN "Kind" k ON k."IdKind" = m."ModlKind"
          LEFT JOIN "Client" c ON c."IdClient" = m."ModlIdProducer")",
       {R"(m."ModlName")", R"(m."ModlNumber")", R"(m."ModlParametersValue")", R"(c."DisplayName")"},
       R"(m."ModlName", m."IdModel")"},
  };
  return List;
}

} // namespace

void RegisterFindProcedures() {
  // The base of the find dialogs searches nothing.
  const QList<TColumnDef> BaseColumns = {Col("ID", ftInteger), Col("Name", ftString, 50)};
  Define("FindBase", {}, BaseColumns, false, [BaseColumns](TProcContext& X) {
    TResultSet Empty;
    Empty.Columns = BaseColumns;
    X.SetResult(std::move(Empty));
  });
  for (const TSearch& S : Searches())
    Define(S.Procedure, {In("@NM", ftString, 150)}, ColumnsOf(S.Columns), false,
           [&S](TProcContext& X) { Search(X, S); });
}
