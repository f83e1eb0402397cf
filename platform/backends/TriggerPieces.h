#pragma once

#include "BackEnd.h"

/// The pieces of a trigger's action as one expression, each piece where its
/// condition holds, to stand for {PIECES} in its statements: '' for none.
inline QString InlinePieces(const QList<TTrigger::TPiece>& Pieces) {
  if (Pieces.isEmpty()) return QStringLiteral("''");
  QStringList Parts;
  for (const TTrigger::TPiece& P : Pieces)
    Parts << QStringLiteral("CASE WHEN %1 THEN %2 ELSE '' END").arg(P.When, P.Text);
  return QLatin1Char('(') + Parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
}
