/*
 * Builds HTML pages from the rows of stored procedures: Procedure opens the data set, Table walks
 * it through a list of columns, and Page wraps the markup in a printable document. ListPage joins
 * these steps for a report without a key. Note, Heading, Table and CardTable take plain text,
 * escape it and return markup. Page escapes its title but puts Body and Style in unchanged, so
 * their callers must have escaped any data in them.
 */
#include "ReportParts.h"

#include "Connection.h"
#include "Field.h"
#include "FormatSettings.h"

#include <QDateTime>
#include <QLocale>

namespace Report {

QString Escape(const QString& Text) {
  return Text.toHtmlEscaped();
}

QString Page(const QString& Title, const QString& Body, const QString& Style) {
  // All four texts go in by one call, so a "%1" that comes from data in Body is not taken for a
  // place to fill. The percent signs of the widths stay, having no digit after them.
  return QStringLiteral(R"(<!DOCTYPE html>
<html lang="ru"><head><meta charset="utf-8"><title>%1</title>
<style>
@page { size: A4; margin: 15mm; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #000; }
h1 { font-size: 14pt; margin: 0 0 2mm; }
h2 { font-size: 12pt; margin: 4mm 0 2mm; }
.date { font-size: 9pt; margin-bottom: 5mm; }
table { border-collapse: collapse; width: 100%; margin-bottom: 5mm; }
thead { display: table-header-group; }
tr { page-break-inside: avoid; }
th, td { border: 1px solid #444; padding: 1mm 2mm; text-align: left; vertical-align: top; }
th { background: #ddd; }
table.card th { width: 30%; }
tr.group th { background: #eee; }
td.sum { text-align: right; white-space: nowrap; }
.note { font-style: italic; }
%4</style></head><body>
<h1>%1</h1>
<div class="date">%2</div>
%3
</body></html>
)")
      .arg(Escape(Title),
           Escape(QStringLiteral("Сформирован ") +
                  QLocale(QLocale::Russian).toString(QDateTime::currentDateTime(),
                                                     QStringLiteral("d MMMM yyyy, HH:mm"))),
           Body, Style);
}

QString Missing(const QString& Title, const QString& Why) {
  return Page(Title, Note(Why));
}

QString Note(const QString& Text) {
  return QStringLiteral("<p class=\"note\">%1</p>").arg(Escape(Text));
}

QString Heading(const QString& Text) {
  return QStringLiteral("<h2>%1</h2>").arg(Escape(Text));
}

QString Text(TField* F) {
  if (F->IsNull()) return QString();
  // The time of day is dropped: 14:30 on 5 March 2024 prints as "05.03.2024".
  if (F->DataType() == ftDateTime || F->DataType() == ftDate)
    return F->AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
  return F->AsString();
}

QString Text(TDataSet& D, const char* Field) {
  return Text(D.FieldByName(QLatin1String(Field)));
}

QString Money(TField* F) {
  return FormatSettings::MoneyText(F->AsFloat());
}

std::unique_ptr<TDataSet> Procedure(TConnection& C, const char* Name,
                                    const QList<std::pair<const char*, QVariant>>& Params) {
  // The caller owns the data set. If opening fails with an exception, the pointer frees it on the
  // way out.
  auto D = std::make_unique<TDataSet>();
  D->SetConnection(&C);
  D->SetCommandType(cmdStoredProc);
  D->SetCommandText(QLatin1String(Name) + QStringLiteral(";1"));
  D->SetReadOnly(true);
  // Parameters have to be set before Open, which runs the procedure with them.
  for (const auto& [Param, Value] : Params)
    D->Parameters().ParamByName(QLatin1String(Param)).SetValue(Value);
  D->Open();
  return D;
}

// The function keeps the pointer and not a copy of the name, so Field must outlive the column, as
// a string literal does.
TColumn::TColumn(const char* Title, const char* Field)
    : Title(QString::fromUtf8(Title)), Value([Field](TDataSet& D) { return Text(D, Field); }) {}

// Without a Class the string stays empty, and Table writes a plain cell.
TColumn::TColumn(const char* Title, std::function<QString(TDataSet&)> Value, const char* Class)
    : Title(QString::fromUtf8(Title)), Value(std::move(Value)), Class(QString::fromLatin1(Class)) {}

QString Table(TDataSet& D, const QList<TColumn>& Columns) {
  QString H = QStringLiteral("<table><thead><tr>");
  for (const TColumn& C : Columns)
    H += QStringLiteral("<th>") + Escape(C.Title) + QStringLiteral("</th>");
  H += QStringLiteral("</tr></thead><tbody>\n");
  // Starts from the first row wherever the data set stood and leaves it at the end. With no rows
  // the table has only its heading, which is why ListPage checks for that first.
  for (D.First(); !D.Eof(); D.Next()) {
    H += QStringLiteral("<tr>");
    // A column's function must return plain text, since markup from it would be escaped and
    // printed as text. The class is written as it is.
    for (const TColumn& C : Columns)
      H += (C.Class.isEmpty() ? QStringLiteral("<td>")
                              : QStringLiteral("<td class=\"") + C.Class + QStringLiteral("\">")) +
           Escape(C.Value(D)) + QStringLiteral("</td>");
    H += QStringLiteral("</tr>\n");
  }
  return H + QStringLiteral("</tbody></table>");
}

QString ListPage(TConnection& C, const char* Name, const QString& Title, const QString& Empty,
                 const QList<TColumn>& Columns) {
  auto List = Procedure(C, Name);
  return List->IsEmpty() ? Missing(Title, Empty) : Page(Title, Table(*List, Columns));
}

QString CardTable(const QList<std::pair<QString, QString>>& Lines) {
  QString H = QStringLiteral("<table class=\"card\"><tbody>");
  // A pair with an empty value still gets its line; to drop a line, leave the pair out.
  for (const auto& [Caption, Value] : Lines)
    H += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(Escape(Caption), Escape(Value));
  return H + QStringLiteral("</tbody></table>");
}

} // namespace Report
