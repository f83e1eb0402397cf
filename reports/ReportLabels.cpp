// Stickers for the devices of a workplace or a department: name, number,
// code and a QR code of them, laid out for A4 sheets of 3 × 8 labels
// (70 × 37 mm).
#include "ReportParts.h"

#include "Exceptions.h"
#include "Field.h"

#include <qrencode.h>

using namespace Report;

namespace {

// The QR code as an inline SVG: one path of its dark modules inside a quiet
// zone of four, so that it prints sharp at any size.
QString QrSvg(const QString& Text) {
  const QByteArray Utf8 = Text.toUtf8();
  // Version 0 lets the library take the smallest code that fits, and 8-bit mode stores the UTF-8
  // bytes as they are. The result is ours to free with QRcode_free, and null means failure.
  QRcode* Code = QRcode_encodeString(Utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!Code) throw Exception(QStringLiteral("QR-код наклейки не построен: %1.").arg(Text));
  const int W = Code->width;
  QString Path;
  // The library stores the modules row by row, one byte each, with the dark flag in the lowest
  // bit. The quiet zone shifts them by four, so a dark module at 0, 0 becomes "M4 4h1v1h-1z".
  for (int Y = 0; Y < W; ++Y)
    for (int X = 0; X < W; ++X)
      if (Code->data[Y * W + X] & 1) Path += QStringLiteral("M%1 %2h1v1h-1z").arg(X + 4).arg(Y + 4);
  QRcode_free(Code);
  return QStringLiteral("<svg class=\"qr\" viewBox=\"0 0 %1 %1\" "
                        "shape-rendering=\"crispEdges\" data-modules=\"%2\"><path d=\"%3\"/></svg>")
      .arg(W + 8)
      .arg(W)
      .arg(Path);
}

} // namespace

QString LabelsReport(TConnection& C, const QString& Key, int Value) {
  // RenderReport passes the key it found in the request, so what is not "WP" is a department. The
  // procedure gets 0 for the other parameter.
  const bool Workplace = Key == u"WP";
  auto Devices = Procedure(C, "ReportLabels", {{"@WP", Workplace ? Value : 0},
                                               {"@DP", Workplace ? 0 : Value}});
  const QString Title = QStringLiteral("Наклейки");
  if (Devices->IsEmpty())
    return Missing(Title, Workplace
                              ? QStringLiteral("На рабочем месте с кодом %1 устройств нет.").arg(Value)
                              : QStringLiteral("В подразделении с кодом %1 устройств нет.").arg(Value));
  QString Body = QStringLiteral("<div class=\"sheet\">\n");
  for (Devices->First(); !Devices->Eof(); Devices->Next()) {
    const int Id = Devices->FieldByName(QStringLiteral("ID"))->AsInteger();
    const QString Name = (Text(*Devices, "Kind") + QLatin1Char(' ') + Text(*Devices, "Name")).trimmed();
    const QString Number = Text(*Devices, "Number");
    const QString Code = HexCode(Id);
    // Plain text, not escaped: it becomes modules, not markup.
    QString QrText = Name + QStringLiteral("\nКод: ") + Code;
    if (!Number.isEmpty()) QrText += QStringLiteral("\nИнв. №: ") + Number;
    // One call fills all the places, so a "%1" inside a device's name is printed and not replaced.
    Body += QStringLiteral("<div class=\"label\">%1<div class=\"text\"><b>%2</b><br>"
                           "Инв. №: %3<br>Код: %4<br><small>%5</small></div></div>\n")
                .arg(QrSvg(QrText), Escape(Name), Escape(Number), Escape(Code),
                     Escape(Text(*Devices, "Department") + QStringLiteral(" › ") +
                            Text(*Devices, "Workplace")));
  }
  Body += QStringLiteral("</div>");
  // These rules follow the page's own, so margin 0 replaces 15mm. Three columns of 70 mm fill the
  // 210 mm of an A4 sheet, and eight rows of 37 mm take 296 of its 297 mm. The title and date are
  // hidden in print so that the first row starts at the top.
  return Page(Title, Body, QStringLiteral(R"(@page { margin: 0; }
.sheet { display: grid; grid-template-columns: repeat(3, 70mm); grid-auto-rows: 37mm; }
.label { box-sizing: border-box; padding: 2mm; display: flex; gap: 2mm; overflow: hidden;
  border: 1px dashed #bbb; page-break-inside: avoid; break-inside: avoid; }
.label svg.qr { width: 30mm; height: 30mm; flex: none; }
.label .text { font-size: 8pt; overflow: hidden; }
@media print { h1, .date { display: none; } .label { border-color: transparent; } }
)"));
}
