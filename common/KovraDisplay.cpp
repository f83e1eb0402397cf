/*
 * Draws one line of text into a cell after what is already there, the caller's X carrying the
 * position on from one call to the next.
 */
#include "KovraDisplay.h"
#include "FieldType.h"

#include <QFontMetrics>
#include <QPainter>

void DrawTextEllipsis(QPainter& Canvas, const QRect& Rect, int& X, const QString& Text) {
  if (Text.trimmed().isEmpty()) return;
  const QFontMetrics M = Canvas.fontMetrics();
  const QString Ellipsis = QStringLiteral("…");
  const int Available = Rect.width() - X;
  if (M.horizontalAdvance(Ellipsis) + 1 >= Available) return;
  QString T = Text;
  // The first pass swaps two characters for the ellipsis; later passes drop the old ellipsis with
  // one more letter.
  while (M.horizontalAdvance(T) + 1 > Available && T.size() > 1)
    T = TextLeft(T, TextLength(T) - 2) + Ellipsis;
  Canvas.drawText(QPoint(Rect.left() + X, Rect.top() + 1 + M.ascent()), T);
  X += M.horizontalAdvance(T) + 1;
}
