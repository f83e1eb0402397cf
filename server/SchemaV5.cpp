// Schema version 5: what the catalogues may not delete. A firm that documents
// or models name, a trademark that firms carry, a kind of document still
// used, a model or a document that components name: the database refuses the
// delete with a message that says why, whoever deletes.
#include "Schema.h"

#include "Connection.h"

namespace {

struct TRefusal {
  const char* Table;
  const char* When; // on OLD: the row is still in use
  const char* Message;
};

const TRefusal Refusals[] = {
    {"Trademark", R"(OLD."Ranking" > 0)",
     "Торговую марку нельзя удалить: её носят фирмы. Сначала уберите марку у этих фирм."},
    {"Client", R"(OLD."CountDoc" > 0 OR OLD."CountModel" > 0)",
     "Фирму нельзя удалить: она названа в документах или моделях."},
    {"DocKind", R"(OLD."Uses" > 0)", "Тип документа нельзя удалить: есть документы этого типа."},
    {"Model", R"(EXISTS (SELECT 1 FROM "CompleteSet" WHERE "CmplIdModel" = OLD."IdModel"))",
     "Модель нельзя удалить: она используется в комплектации устройств."},
    {"Document", R"(EXISTS (SELECT 1 FROM "CompleteSet" WHERE "DocumentId" = OLD."IdDocument"))",
     "Документ нельзя удалить: по нему числятся комплектующие."},
};

} // namespace

QStringList SchemaV5(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList R;
  for (const TRefusal& F : Refusals) {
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
