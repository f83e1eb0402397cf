// Imports from spreadsheets: the fields a row may have, and the import of
// rows (or its dry run, which does everything and keeps nothing).
#include "History.h"
#include "Import.h"
#include "ProcHelpers.h"
#include "Transaction.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// ImportFields: a row per field: its name, caption and the headings a
// spreadsheet may give it, separated by "|".
void ImportFields(TProcContext& X) {
  TResultSet R;
  R.Columns = {Col("Name", ftString, 30), Col("Caption", ftString, 60),
               Col("Headings", ftString, 500)};
  for (const Import::TField& F : Import::Fields())
    R.AddRow(
        {QLatin1String(F.Name), QString::fromUtf8(F.Caption), F.Headings.join(QLatin1Char('|'))});
  X.SetResult(std::move(R));
}

// The rows of @Rows: {"fields": [names], "rows": [[line, value, …], …]}.
QList<Import::TRow> ReadRows(const QString& Text) {
  QJsonParseError Error{};
  const QJsonObject Doc = QJsonDocument::fromJson(Text.toUtf8(), &Error).object();
  if (Error.error != QJsonParseError::NoError || !Doc.value(u"rows").isArray())
    Refuse(QStringLiteral("Строки для импорта переданы в непонятном виде."));
  QStringList Names;
  for (const QJsonValue& N : Doc.value(u"fields").toArray()) {
    const QString Name = N.toString();
    if (!std::any_of(Import::Fields().cbegin(), Import::Fields().cend(),
                     [&](const Import::TField& F) { return Name == QLatin1String(F.Name); }))
      Refuse(QStringLiteral("Неизвестное поле импорта «%1».").arg(Name));
    Names.append(Name);
  }
  QList<Import::TRow> Rows;
  const QJsonArray List = Doc.value(u"rows").toArray();
  Rows.reserve(List.size());
  for (const QJsonValue& Item : List) {
    const QJsonArray Cells = Item.toArray();
    Import::TRow Row;
    Row.Line = Cells.at(0).toInt();
    for (qsizetype I = 0; I < Names.size() && I + 1 < Cells.size(); ++I)
      Row.Values.insert(Names[I], Cells.at(I + 1).toString());
    Rows.append(std::move(Row));
  }
  return Rows;
}

QString Line(const QString& Field, const QString& Value) {
  return Field + History::PartEnd + History::PartEnd + Value + History::LineEnd;
}

// ImportRows: the rows of @Rows matched and added, all or nothing; a row
// per row of the file says what became of it. With @DryRun nothing is kept;
// otherwise a refused row refuses the import, and a done import is one
// entry of the history (@Source names the file).
void ImportRows(TProcContext& X) {
  const QList<Import::TRow> Rows = ReadRows(X.ParamText(QStringLiteral("@Rows")));
  const bool DryRun = X.Param(QStringLiteral("@DryRun")).toBool();
  TConnection& Db = X.Connection();
  TTransaction T(Db);
  Import::TImporter Importer(Db, X.Param(QStringLiteral("@Create")).toBool());
  TResultSet R;
  R.Columns = {Col("Line", ftInteger), Col("Outcome", ftString, 12), Col("Field", ftString, 60),
               Col("Message", ftString, 500)};
  int Counts[4] = {};
  const Import::TResult* FirstRefusal = nullptr;
  QList<Import::TResult> Results;
  Results.reserve(Rows.size());
  // The tables the import fills, told their new size each time it doubles.
  const QStringList Filled = Import::FilledTables();
  qsizetype NextRefresh = 1000;
  for (const Import::TRow& Row : Rows) {
    if (Results.size() == NextRefresh) {
      Db.BackEnd().RefreshStatistics(Db, Filled);
      NextRefresh *= 2;
    }
    Results.append(Importer.Row(Row));
    ++Counts[Results.last().Outcome];
    R.AddRow({Results.last().Line, Import::OutcomeText(Results.last().Outcome),
              Results.last().Field, Results.last().Message});
  }
  for (const Import::TResult& Res : Results)
    if (Res.Outcome == Import::oRefused) {
      FirstRefusal = &Res;
      break;
    }
  if (!DryRun) {
    if (FirstRefusal)
      Refuse(QStringLiteral("Импорт не выполнен: строк с отказом — %1 (первая — строка %2, %3: "
                            "%4). Ничего не добавлено.")
                 .arg(Counts[Import::oRefused])
                 .arg(FirstRefusal->Line)
                 .arg(FirstRefusal->Field, FirstRefusal->Message));
    QString Lines = Line(QStringLiteral("Строк"), QString::number(Rows.size()));
    if (!Importer.Added().Counts.isEmpty())
      Lines += Line(QStringLiteral("Добавлено"), Importer.Added().Text());
    Lines += Line(QStringLiteral("Совпало строк"), QString::number(Counts[Import::oMatched]));
    if (Counts[Import::oSkipped] > 0)
      Lines += Line(QStringLiteral("Пропущено строк"), QString::number(Counts[Import::oSkipped]));
    X.Exec(QStringLiteral(
               R"(INSERT INTO "ImportRun" ("ImpSource", "ImpRows", "ImpLines") VALUES (?, ?, ?))"),
           {X.ParamText(QStringLiteral("@Source")), int(Rows.size()), Lines});
    T.Commit();
  }
  X.SetResult(std::move(R));
}

} // namespace

void RegisterImportProcedures() {
  Define("ImportFields", {}, {}, false, &ImportFields);
  Define("ImportRows",
         {In("@Rows", ftMemo), In("@Create", ftBoolean), In("@DryRun", ftBoolean),
          In("@Source", ftString, 260)},
         {Col("Line", ftInteger), Col("Outcome", ftString, 12), Col("Field", ftString, 60),
          Col("Message", ftString, 500)},
         true, &ImportRows);
}
