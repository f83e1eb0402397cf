#pragma once

#include <QRect>
#include <QString>

class QPainter;

/// Draws the text on one line in the cell from X pixels on, cut with "…"
/// where it does not fit, and moves X past it (its width plus 1). A blank
/// text, or a cell with no room even for "…", draws nothing.
void DrawTextEllipsis(QPainter& Canvas, const QRect& Rect, int& X, const QString& Text);
