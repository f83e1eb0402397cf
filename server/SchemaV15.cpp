// Schema version 15: a server announces each committed change of the
// objects whose history is kept, so that other users' programs can say that
// what they show has changed (an embedded register has its file's data
// version instead, and no statements here).
#include "History.h"
#include "Schema.h"

#include "Connection.h"

QStringList SchemaV15(TConnection& Db) {
  QStringList Tables;
  for (const QString& Kind : History::Kinds())
    if (const QString T = History::TableOfKind(Kind); !Tables.contains(T)) Tables.append(T);
  return Db.BackEnd().ChangeNoticeText(Tables);
}
