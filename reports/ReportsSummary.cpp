// The summary for print: the summary tab's charts drawn as SVG in the page,
// and its two lists.
#include "ReportParts.h"

#include "Field.h"

#include <QDate>
#include <QMap>
#include <QtMath>
#include <algorithm>

using namespace Report;

namespace {

const char* const Colours[] = {"#4e79a7", "#f28e2b", "#e15759", "#76b7b2", "#59a14f",
                               "#edc948", "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac"};

// Colours repeat after the tenth: index 10 takes the first again. The index must not be negative,
// because % keeps the sign and would read before the array.
QString Colour(int Index) {
  return QLatin1String(Colours[Index % int(std::size(Colours))]);
}

// Body goes in unescaped, so callers must pass finished markup whose texts are already escaped.
// Title and Body are filled in by one arg call after the numbers, so a "%1" inside either stays as
// text.
QString Svg(int Width, int Height, const QString& Title, const QString& Body) {
  return QStringLiteral(
             "<figure><svg width=\"%1\" "
             "height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\" font-size=\"11\" "
             "font-family=\"DejaVu Sans, sans-serif\"><title>%3</title>%4</svg></figure>")
      .arg(Width)
      .arg(Height)
      .arg(Escape(Title), Body);
}

// Coordinates are written with one decimal and a dot whatever the locale, as SVG requires. Tip is
// escaped here, so callers pass it raw; it shows when the pointer rests on the shape.
QString Rect(double X, double Y, double W, double H, const QString& Fill, const QString& Tip) {
  return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\">"
                        "<title>%6</title></rect>")
      .arg(X, 0, 'f', 1)
      .arg(Y, 0, 'f', 1)
      .arg(W, 0, 'f', 1)
      .arg(H, 0, 'f', 1)
      .arg(Fill, Escape(Tip));
}

// Y is the baseline of the text, not its top, which is why callers add an offset such as 14 within
// a row 20 high.
QString Label(double X, double Y, const QString& Text, const char* Anchor = "start") {
  return QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"%3\">%4</text>")
      .arg(X, 0, 'f', 1)
      .arg(Y, 0, 'f', 1)
      .arg(QLatin1String(Anchor), Escape(Text));
}

// Devices by kind per department: a bar per department, its kinds stacked.
QString KindsChart(TDataSet& D) {
  // The lists keep the order in which names first come from the procedure, whereas the maps sort
  // by key. A kind's place in Kinds also picks its colour, both in the bars and in the legend.
  QStringList Departments, Kinds;
  QMap<QString, QMap<QString, int>> Counts;
  QMap<QString, int> Totals;
  for (D.First(); !D.Eof(); D.Next()) {
    const QString Dep = Text(D, "DepartmentName"), Kind = Text(D, "KindName");
    if (!Departments.contains(Dep)) Departments << Dep;
    if (!Kinds.contains(Kind)) Kinds << Kind;
    const int N = D.FieldByName(QStringLiteral("Devices"))->AsInteger();
    Counts[Dep][Kind] += N;
    Totals[Dep] += N;
  }
  // At least 1, so that departments with only zero counts don't cause a division by zero below.
  const int Max =
      Totals.isEmpty() ? 1 : std::max(1, *std::max_element(Totals.begin(), Totals.end()));
  // Of the 720 units of width, 200 hold the department names and 460 the longest bar; the
  // remaining 60 leave room for the total after it.
  const double Left = 200, Width = 460, Row = 20;
  QString Body;
  double Y = 10;
  for (const QString& Dep : Departments) {
    Body += Label(Left - 6, Y + 14, Dep.left(32), "end");
    double X = Left;
    for (int K = 0; K < Kinds.size(); ++K)
      if (const int N = Counts[Dep].value(Kinds[K])) {
        // Every bar shares one scale: with a largest total of 20, 5 devices take 460 * 5 / 20 =
        // 115. X then moves on, so the next kind starts where this one ends.
        const double W = Width * N / Max;
        Body += Rect(X, Y + 2, W, Row - 4, Colour(K),
                     QStringLiteral("%1, %2: %3").arg(Dep, Kinds[K]).arg(N));
        X += W;
      }
    Body += Label(X + 4, Y + 14, QString::number(Totals[Dep]));
    Y += Row;
  }
  Y += 10;
  for (int K = 0; K < Kinds.size(); ++K) {
    // The legend runs four to a row: the sixth kind (K = 5) falls in the second column of the
    // second row, at X = 190 and 18 below the first.
    const double X = 10 + (K % 4) * 180, LY = Y + (K / 4) * 18;
    Body += Rect(X, LY, 12, 12, Colour(K), Kinds[K]) + Label(X + 16, LY + 10, Kinds[K].left(26));
  }
  // Adding 3 rounds the number of legend rows up: 5 kinds make 2 rows, so the picture grows by 36
  // + 6.
  Y += ((Kinds.size() + 3) / 4) * 18 + 6;
  return Svg(720, int(Y), QStringLiteral("Устройства по видам в подразделениях"), Body);
}

// Equipment by year of manufacture: a column per year.
QString YearsChart(TDataSet& D) {
  QList<std::pair<int, int>> Years;
  for (D.First(); !D.Eof(); D.Next())
    Years.append({D.FieldByName(QStringLiteral("Year"))->AsInteger(),
                  D.FieldByName(QStringLiteral("Items"))->AsInteger()});
  int Max = 1;
  for (const auto& Y : Years)
    Max = std::max(Max, Y.second);
  // Columns share 680 units but are no wider than 60: 5 years get 60 each, 20 years get 34. The 40
  // only avoids dividing by zero when there are no years.
  const double Height = 160, Top = 20,
               Column = Years.isEmpty() ? 40 : std::min(60.0, 680.0 / Years.size());
  QString Body;
  for (int I = 0; I < Years.size(); ++I) {
    // SVG's Y grows downwards, so a column starts at Top + Height - H to stand on the common base
    // line. With a maximum of 20, 5 items are 40 high and start at 140.
    const double H = Height * Years[I].second / Max, X = 20 + I * Column;
    Body += Rect(X + 2, Top + Height - H, Column - 4, H, Colour(0),
                 QStringLiteral("%1: %2").arg(Years[I].first).arg(Years[I].second));
    Body += Label(X + Column / 2, Top + Height - H - 4, QString::number(Years[I].second), "middle");
    Body += Label(X + Column / 2, Top + Height + 14, QString::number(Years[I].first), "middle");
  }
  return Svg(720, int(Top + Height + 24), QStringLiteral("Оборудование по году выпуска"), Body);
}

// Computers by their answer at the last check: a pie.
QString OnlineChart(TDataSet& D) {
  QList<std::pair<QString, int>> Slices;
  int Total = 0;
  for (D.First(); !D.Eof(); D.Next()) {
    const QString S = Text(D, "State");
    const int N = D.FieldByName(QStringLiteral("Computers"))->AsInteger();
    // Any state other than Y or N, an empty one included, counts as not checked.
    Slices.append({S == QLatin1String("Y")   ? QStringLiteral("Отвечали")
                   : S == QLatin1String("N") ? QStringLiteral("Не отвечали")
                                             : QStringLiteral("Не проверялись"),
                   N});
    Total += N;
  }
  const double CX = 110, CY = 100, R = 90;
  QString Body;
  // Starts at twelve o'clock; as Y grows downwards, growing angles run clockwise.
  double Angle = -M_PI / 2;
  for (int I = 0; I < Slices.size(); ++I) {
    const QString Tip = QStringLiteral("%1: %2").arg(Slices[I].first).arg(Slices[I].second);
    const double Part = Total ? double(Slices[I].second) / Total : 0;
    // An arc that ends where it starts isn't drawn in SVG, so a slice that fills the pie has to be
    // a circle.
    if (Part >= 0.9999) {
      Body += QStringLiteral(
                  "<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"><title>%5</title></circle>")
                  .arg(CX)
                  .arg(CY)
                  .arg(R)
                  .arg(Colour(I), Escape(Tip));
    } else if (Part > 0) {
      // The large-arc flag (%6) must be 1 for a slice over half, or the shorter way round would be
      // drawn: 3 of 4 computers give 0.75, an angle of 1.5π and flag 1.
      const double End = Angle + Part * 2 * M_PI;
      Body += QStringLiteral("<path d=\"M%1,%2 L%3,%4 A%5,%5 0 %6 1 %7,%8 Z\" "
                             "fill=\"%9\"><title>%10</title></path>")
                  .arg(CX)
                  .arg(CY)
                  .arg(CX + R * std::cos(Angle), 0, 'f', 1)
                  .arg(CY + R * std::sin(Angle), 0, 'f', 1)
                  .arg(R)
                  .arg(Part > 0.5 ? 1 : 0)
                  .arg(CX + R * std::cos(End), 0, 'f', 1)
                  .arg(CY + R * std::sin(End), 0, 'f', 1)
                  .arg(Colour(I), Escape(Tip));
      Angle = End;
    }
    // The legend line is added even for a state with no computers, which has no slice.
    Body += Rect(240, 40 + I * 22, 12, 12, Colour(I), Tip) + Label(258, 50 + I * 22, Tip);
  }
  return Svg(720, 200, QStringLiteral("Компьютеры при последней проверке доступности"), Body);
}

// Day is only the column's heading; the date itself comes from the field "Day" in both lists.
QString ComponentList(TDataSet& D, const char* Day) {
  return Table(D, {{Day, "Day"}, {"Где стоит", "Place"}, {"Что", "Name"}, {"Номер", "Number"}});
}

} // namespace

QString SummaryReport(TConnection& C, const QString&, int) {
  // Read once so that both lists count from the same day even if midnight passes between them.
  const QDate Today = QDate::currentDate();
  QString Body;
  auto Kinds = Procedure(C, "SummaryKinds");
  Body += Heading(QStringLiteral("Устройства по видам в подразделениях"));
  Body += Kinds->IsEmpty() ? Note(QStringLiteral("Устройств нет.")) : KindsChart(*Kinds);
  auto Years = Procedure(C, "SummaryYears");
  Body += Heading(QStringLiteral("Оборудование по году выпуска"));
  Body += Years->IsEmpty() ? Note(QStringLiteral("Год выпуска не указан ни у чего."))
                           : YearsChart(*Years);
  auto Online = Procedure(C, "SummaryOnline");
  Body += Heading(QStringLiteral("Компьютеры при последней проверке доступности"));
  Body += Online->IsEmpty() ? Note(QStringLiteral("Компьютеров с сетевым именем нет."))
                            : OnlineChart(*Online);
  // The 90 here and in the heading must agree, as must the 30 below. The heading carries the
  // count, so an empty list shows 0 and needs no note.
  auto Warranty = Procedure(C, "SummaryWarranty", {{"@Today", Today}, {"@Days", 90}});
  Body += Heading(QStringLiteral("Гарантия заканчивается в ближайшие 90 дней: %1")
                      .arg(Warranty->RecordCount()));
  if (!Warranty->IsEmpty()) Body += ComponentList(*Warranty, "Гарантия до");
  auto Replace = Procedure(C, "SummaryReplace", {{"@Today", Today}, {"@Days", 30}});
  Body += Heading(QStringLiteral("Замены расходных материалов в ближайшие 30 дней: %1")
                      .arg(Replace->RecordCount()));
  if (!Replace->IsEmpty()) Body += ComponentList(*Replace, "Замена");
  return Page(QStringLiteral("Сводка"), Body, QStringLiteral("figure{margin:0 0 8px 0}"));
}
