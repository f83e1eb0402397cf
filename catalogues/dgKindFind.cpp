#include "dgKindFind.h"

#include "DialogRegistry.h"

TKindFindDG::TKindFindDG()
    : TBASEFindDG(QStringLiteral("Наименование"), QStringLiteral("Kind.Find")) {
  setObjectName(QStringLiteral("KindFindDG"));
  SetSearch(QStringLiteral("FindKind;1"), 250, 200);
}

TKindFindDG* TKindFindDG::Instance() {
  return SingleDialog<TKindFindDG>();
}

bool TKindFindDG::Run(TField* Field) {
  return Instance()->RunFor(Field);
}
