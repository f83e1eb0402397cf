/*
 * Lists the deletions that are refused, as SQL conditions with the message for each. The list is
 * built on the first call and shared by later ones. Three conditions read counters in the row
 * itself; those for models and documents search CompleteSet.
 */
#include "DeleteRules.h"

const QList<TDeleteRule>& DeleteRules() {
  static const QList<TDeleteRule> Rules{
      {"Trademark", "ID", R"(OLD."Ranking" > 0)",
       "Торговую марку нельзя удалить: её носят фирмы. Сначала уберите марку у этих фирм."},
      {"Client", "IdClient", R"(OLD."CountDoc" > 0 OR OLD."CountModel" > 0)",
       "Фирму нельзя удалить: она названа в документах или моделях."},
      {"DocKind", "ID", R"(OLD."Uses" > 0)",
       "Тип документа нельзя удалить: есть документы этого типа."},
      {"Model", "IdModel",
       R"(EXISTS (SELECT 1 FROM "CompleteSet" WHERE "CmplIdModel" = OLD."IdModel"))",
       "Модель нельзя удалить: она используется в комплектации устройств."},
      {"Document", "IdDocument",
       R"(EXISTS (SELECT 1 FROM "CompleteSet" WHERE "DocumentId" = OLD."IdDocument"))",
       "Документ нельзя удалить: по нему числятся комплектующие."},
  };
  return Rules;
}
