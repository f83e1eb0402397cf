#include "ReportPage.h"

#include "Connection.h"
#include "DataSet.h"
#include "Field.h"

#include <QDateTime>
#include <QRegularExpression>
#include <functional>

namespace {

QString Escape(const QString& Text) {
  return Text.toHtmlEscaped();
}

QString Page(const QString& Title, const QString& Body) {
  return QStringLiteral(R"(<!DOCTYPE html>
<html lang="ru"><head><meta charset="utf-8"><title>%1</title>
<style>
@page { size: A4; margin: 15mm; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #000; }
h1 { font-size: 14pt; margin: 0 0 2mm; }
.date { font-size: 9pt; margin-bottom: 5mm; }
table { border-collapse: collapse; width: 100%; margin-bottom: 5mm; }
thead { display: table-header-group; }
tr { page-break-inside: avoid; }
th, td { border: 1px solid #444; padding: 1mm 2mm; text-align: left; vertical-align: top; }
th { background: #ddd; }
table.card th { width: 30%; }
.note { font-style: italic; }
</style></head><body>
<h1>%1</h1>
<div class="date">%2</div>
%3
</body></html>
)")
      .arg(Escape(Title),
           Escape(QStringLiteral("Сформирован ") +
                  QLocale(QLocale::Russian).toString(QDateTime::currentDateTime(),
                                                     QStringLiteral("d MMMM yyyy, HH:mm"))),
           Body);
}

QString Note(const QString& Text) {
  return QStringLiteral("<p class=\"note\">%1</p>").arg(Escape(Text));
}

QString Text(TField* F) {
  if (F->IsNull()) return QString();
  if (F->DataType() == ftDateTime || F->DataType() == ftDate)
    return F->AsDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
  return F->AsString();
}

std::unique_ptr<TDataSet> Procedure(TConnection& C, const char* Name, const char* Param,
                                    int Key) {
  auto D = std::make_unique<TDataSet>();
  D->SetConnection(&C);
  D->SetCommandType(cmdStoredProc);
  D->SetCommandText(QLatin1String(Name) + QStringLiteral(";1"));
  D->SetReadOnly(true);
  D->Parameters().ParamByName(QLatin1String(Param)).SetValue(Key);
  D->Open();
  return D;
}

// A table of the data set's rows: the columns' titles and fields.
QString Table(TDataSet& D, const QList<std::pair<QString, QString>>& Columns) {
  QString H = QStringLiteral("<table><thead><tr>");
  for (const auto& [Title, Field] : Columns)
    H += QStringLiteral("<th>") + Escape(Title) + QStringLiteral("</th>");
  H += QStringLiteral("</tr></thead><tbody>");
  for (D.First(); !D.Eof(); D.Next()) {
    H += QStringLiteral("<tr>");
    for (const auto& [Title, Field] : Columns)
      H += QStringLiteral("<td>") + Escape(Text(D.FieldByName(Field))) + QStringLiteral("</td>");
    H += QStringLiteral("</tr>");
  }
  return H + QStringLiteral("</tbody></table>");
}

// A card: one caption and value a line.
QString CardTable(const QList<std::pair<QString, QString>>& Lines) {
  QString H = QStringLiteral("<table class=\"card\"><tbody>");
  for (const auto& [Caption, Value] : Lines)
    H += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(Escape(Caption), Escape(Value));
  return H + QStringLiteral("</tbody></table>");
}

QString Device(TConnection& C, int Key) {
  auto Card = Procedure(C, "ReportDevice", "@DV", Key);
  if (Card->IsEmpty())
    return Page(QStringLiteral("Карточка устройства"),
                Note(QStringLiteral("Устройства с кодом %1 в реестре нет.").arg(Key)));
  auto F = [&](const char* Name) { return Text(Card->FieldByName(QLatin1String(Name))); };
  const QString Title = F("Kind") + QLatin1Char(' ') + F("Name");
  QString Body = CardTable({
      {QStringLiteral("Код"), QString::number(Key) + QStringLiteral(" (") +
                                   QString::number(Key, 16).toUpper() + QLatin1Char(')')},
      {QStringLiteral("Подразделение"), F("Department")},
      {QStringLiteral("Рабочее место"), F("Workplace")},
      {QStringLiteral("Телефон"), F("Phone")},
      {QStringLiteral("Инвентарный номер"), F("Number")},
      {QStringLiteral("Амортизация"), F("Depreciation")},
      {QStringLiteral("Сетевое имя"), F("Domain")},
      {QStringLiteral("Профилактика"),
       Card->FieldByName(QStringLiteral("PreventionNeed"))->AsBoolean()
           ? QStringLiteral("требуется")
           : F("Prevention")},
      {QStringLiteral("Описание"), F("Description")}});
  auto Items = Procedure(C, "ReportDeviceItems", "@DV", Key);
  Body += QStringLiteral("<h2>Состав</h2>");
  Body += Items->IsEmpty()
              ? Note(QStringLiteral("Комплектующих, расходных материалов и программ нет."))
              : Table(*Items, {{QStringLiteral("Вид"), QStringLiteral("Kind")},
                               {QStringLiteral("Модель"), QStringLiteral("Model")},
                               {QStringLiteral("Заводской номер"), QStringLiteral("NumberManufact")},
                               {QStringLiteral("Инв. номер"), QStringLiteral("Number")},
                               {QStringLiteral("Документ"), QStringLiteral("DocNumber")},
                               {QStringLiteral("Дата"), QStringLiteral("DocDate")},
                               {QStringLiteral("Гарантия, мес."), QStringLiteral("Warranty")}});
  return Page(QStringLiteral("Карточка устройства: ") + Title, Body);
}

QString Workplace(TConnection& C, int Key) {
  auto Place = Procedure(C, "ReportWorkplace", "@WP", Key);
  if (Place->IsEmpty())
    return Page(QStringLiteral("Рабочее место"),
                Note(QStringLiteral("Рабочего места с кодом %1 в реестре нет.").arg(Key)));
  auto F = [&](const char* Name) { return Text(Place->FieldByName(QLatin1String(Name))); };
  const QString User = F("User").isEmpty() ? F("Login")
                       : F("Login").isEmpty()
                           ? F("User")
                           : F("User") + QStringLiteral(" (") + F("Login") + QLatin1Char(')');
  QString Body = CardTable({{QStringLiteral("Подразделение"), F("Department")},
                            {QStringLiteral("Телефон"), F("Phone")},
                            {QStringLiteral("Пользователь"), User}});
  Body += QStringLiteral("<h2>Устройства</h2>");
  auto Devices = Procedure(C, "ReportWorkplaceDevices", "@WP", Key);
  Body += Devices->IsEmpty() ? Note(QStringLiteral("Устройств нет."))
                             : Table(*Devices, {{QStringLiteral("Код"), QStringLiteral("ID")},
                                                {QStringLiteral("Вид"), QStringLiteral("Kind")},
                                                {QStringLiteral("Наименование"), QStringLiteral("Name")},
                                                {QStringLiteral("Инв. номер"), QStringLiteral("Number")},
                                                {QStringLiteral("Сетевое имя"), QStringLiteral("Domain")}});
  return Page(QStringLiteral("Рабочее место: ") + F("Name"), Body);
}

struct TReport {
  const char* Name;
  const char* Key; // the parameter, or nullptr
  std::function<QString(TConnection&, int)> Render;
};

const QList<TReport>& Reports() {
  static const QList<TReport> R = {{"device", "DV", &Device}, {"workplace", "WP", &Workplace}};
  return R;
}

} // namespace

bool HasReport(const QString& Name) {
  for (const TReport& R : Reports())
    if (Name == QLatin1String(R.Name)) return true;
  return false;
}

TReportRequest ParseReportText(const QString& Text) {
  TReportRequest R;
  const QStringList Parts = Text.split(QLatin1Char('&'));
  R.Name = Parts.value(0);
  static const QRegularExpression Name(QStringLiteral("^[a-z]+(\\.[a-z]+)*$"));
  static const QRegularExpression Param(QStringLiteral("^([A-Za-z]+)=([0-9]{1,9})$"));
  if (!Name.match(R.Name).hasMatch()) {
    R.Error = QStringLiteral("Неверное имя отчёта.");
    return R;
  }
  for (int I = 1; I < Parts.size(); ++I) {
    if (Parts[I] == QStringLiteral("rs:Command=Render")) continue;
    const auto M = Param.match(Parts[I]);
    if (!M.hasMatch()) {
      R.Error = QStringLiteral("Неверный параметр отчёта: ожидается имя и числовой код.");
      return R;
    }
    R.Params.insert(M.captured(1), M.captured(2));
  }
  return R;
}

QString RenderReport(TConnection& Connection, const TReportRequest& Request) {
  if (!Request.Error.isEmpty()) return Page(QStringLiteral("Отчёт не построен"), Note(Request.Error));
  for (const TReport& R : Reports()) {
    if (Request.Name != QLatin1String(R.Name)) continue;
    const QString Value = R.Key ? Request.Params.value(QLatin1String(R.Key)) : QString();
    if (R.Key && Value.isEmpty())
      return Page(QStringLiteral("Отчёт не построен"),
                  Note(QStringLiteral("Не указан параметр %1 отчёта «%2».")
                           .arg(QLatin1String(R.Key), Request.Name)));
    return R.Render(Connection, Value.toInt());
  }
  return Page(QStringLiteral("Отчёт не построен"),
              Note(QStringLiteral("Отчёта «%1» нет.").arg(Request.Name)));
}
