/*
 * Searches kinds with the FindKind procedure; the base class runs the dialog and passes the choice
 * to the given field.
 */
#include "dgKindFind.h"
#include "FindHints.h"

#include "DialogRegistry.h"

TKindFindDG::TKindFindDG()
    : TBASEFindDG(QString::fromUtf8(FindHints::Kind), QStringLiteral("Kind.Find")) {
  setObjectName(QStringLiteral("KindFindDG"));
  SetSearch(QStringLiteral("FindKind;1"), 250, 200);
}

TKindFindDG* TKindFindDG::Instance() {
  return SingleDialog<TKindFindDG>();
}

bool TKindFindDG::Run(TField* Field) {
  return Instance()->RunFor(Field);
}
