// Rows of a spreadsheet matched against the register and added to it: the
// importer's catalogues read once, and its outcome of each row.
#include "ImporterState.h"

namespace Import {

TImporter::TImporter(TConnection& Db, bool CreateEntries)
    : F(std::make_unique<TState>(Db, CreateEntries)) {}

TImporter::~TImporter() = default;

const TAdded& TImporter::Added() const {
  return F->Added;
}

TResult TImporter::Row(const TRow& Row) {
  try {
    return F->Do(Row);
  } catch (const ERow& E) {
    return TResult{Row.Line, oRefused, CaptionOf(E.Field), E.Message};
  }
}

} // namespace Import
