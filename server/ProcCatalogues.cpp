// The catalogues of models and incoming documents: a model's display name and
// the documents list.
#include "FieldType.h"
#include "ProcHelpers.h"

namespace {

// CalcModelName: the display name of a model, at most 60 characters.
// - The number alone when the model is "number only" (@NO) or has no
//   producer (@PR empty or not positive).
// - Otherwise the producer's trademark, or its full name when it has none,
//   a space and the number; a number that already begins with that name
//   (letter case ignored) is not prefixed again.
// - Blank texts give Null, and the number is trimmed.
void CalcModelName(TProcContext& X) {
  const QString Number = X.ParamText(QStringLiteral("@NB")).simplified();
  const int Producer = X.ParamInt(QStringLiteral("@PR"));
  const bool NumberOnly = X.Param(QStringLiteral("@NO")).toBool();
  QString Name = Number;
  if (!NumberOnly && Producer > 0) {
    const QString Prefix = FirstValue(X, QStringLiteral(R"(
            SELECT COALESCE(t."Name", c."ClntNameFull") FROM "Client" c
            LEFT JOIN "Trademark" t ON t."ID" = c."Trademark" WHERE c."IdClient" = ?)"),
                                      {Producer})
                               .toString()
                               .simplified();
    const bool Named = Number.compare(Prefix, Qt::CaseInsensitive) == 0 ||
                       Number.startsWith(Prefix + QLatin1Char(' '), Qt::CaseInsensitive);
    if (!Prefix.isEmpty() && !Named)
      Name = Number.isEmpty() ? Prefix : Prefix + QLatin1Char(' ') + Number;
  }
  Name = TextLeft(Name, 60).trimmed();
  X.SetParam(QStringLiteral("@Name"), Name.isEmpty() ? QVariant() : QVariant(Name));
}

} // namespace

void RegisterCatalogueProcedures() {
  Define("CalcModelName",
         {In("@NB", ftString, 30), In("@NO", ftBoolean), In("@PR", ftInteger),
          Out("@Name", ftString, 60)},
         {}, false, &CalcModelName);
  // GridDocumentList: the incoming documents, newest first (documents without
  // a date last, the later entered first among equal dates). The name is the
  // kind and the number; the sum is the total price of the components
  // received by the document, 0 when none.
  DefineQuery("GridDocumentList", {},
              {{"ID", ftInteger, 0, R"(d."IdDocument")"},
               {"DocDate", ftDateTime, 0, R"(d."DocDate")"},
               {"DocName", ftString, 42,
                R"(substr(COALESCE(k."Name", d."DocKind") || COALESCE(' № ' || d."DocNumber", ''),
                          1, 42))"},
               {"ClientName", ftString, 50, R"(substr(c."DisplayName", 1, 50))"},
               {"Sum", ftBCD, 0, DocumentSum}},
              R"(FROM "Document" d LEFT JOIN "DocKind" k ON k."ID" = d."DocKind"
                 LEFT JOIN "Client" c ON c."IdClient" = d."DocClient"
                 ORDER BY d."DocDate" IS NULL, d."DocDate" DESC, d."IdDocument" DESC)");
}
