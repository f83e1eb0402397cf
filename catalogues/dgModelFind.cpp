/*
 * Sets up the shared find dialog for models: the constructor names the search to run, and Run
 * passes the caller's field to the single instance.
 */
#include "dgModelFind.h"

#include "DialogRegistry.h"
#include "FindHints.h"

TModelFindDG::TModelFindDG()
    : TBASEFindDG(QString::fromUtf8(FindHints::Model), QStringLiteral("Model.Find")) {
  setObjectName(QStringLiteral("ModelFindDG"));
  SetSearch(QStringLiteral("FindModel;1"), 250, 200);
}

TModelFindDG* TModelFindDG::Instance() {
  return SingleDialog<TModelFindDG>();
}

bool TModelFindDG::Run(TField* Field) {
  return Instance()->RunFor(Field);
}
