// Schema version 5: what the catalogues may not delete. A firm that documents
// or models name, a trademark that firms carry, a kind of document still
// used, a model or a document that components name: the database refuses the
// delete with a message that says why, whoever deletes.
#include "Schema.h"

#include "Connection.h"
#include "DeleteRules.h"

QStringList SchemaV5(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R;
  for (const TDeleteRule& F : DeleteRules()) {
    const QString Table = QString::fromLatin1(F.Table);
    // "Check_…": where the engine fires its own reference checks as triggers
    // too, they go by name, and this one must speak first.
    R.append(D.TriggerText({QStringLiteral("Check_%1_delete").arg(Table),
                            Table,
                            {{TTrigger::Delete,
                              {},
                              QString::fromUtf8(F.When),
                              D.RaiseText(QString::fromUtf8(F.Message))}}}));
  }
  return R;
}
