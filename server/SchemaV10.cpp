// Schema version 10: where the engine's text index does not hold the text
// itself (PostgreSQL), each row keeps its folded text in a column computed
// by the server, and the index is rebuilt on that column. A fragment too
// short for the index is then found by reading the column, as fast as a
// plain reading of the texts, instead of folding every row's text again.
#include "Schema.h"

#include "Connection.h"
#include "SearchIndexes.h"

QStringList SchemaV10(TConnection& Db) {
  const TSearchIndexes& I = SearchIndexes();
  QStringList R;
  for (const TTextIndex* Index : {&I.Entries, &I.Devices, &I.Workplaces, &I.Departments})
    R.append(Db.BackEnd().FoldedTextColumnText(*Index));
  return R;
}
