// Schema version 6: the text indexes of the search (see SearchIndexes), so
// that a fragment is found among a million entries without reading them all.
#include "Connection.h"
#include "Schema.h"
#include "SearchIndexes.h"

// The list is built on the first call and shared after that, so the reference stays valid for the
// rest of the run.
const TSearchIndexes& SearchIndexes() {
  // The four indexes fill the struct's members by position: Entries, Devices, Workplaces,
  // Departments. They share one type, so a changed order here or in the struct would still compile
  // and hand a search the wrong table.
  static const TSearchIndexes I{
      {QStringLiteral("CompleteSet_Text"),
       QStringLiteral("CompleteSet"),
       QStringLiteral("IdComponent"),
       {QStringLiteral("NumberManufact"), QStringLiteral("CmplNumber"),
        QStringLiteral("NumberSeller")}},
      {QStringLiteral("DeviceUnit_Text"),
       QStringLiteral("DeviceUnit"),
       QStringLiteral("IdDevice"),
       {QStringLiteral("DevcName"), QStringLiteral("DevcNumber"), QStringLiteral("Domain")}},
      {QStringLiteral("Workplace_Text"),
       QStringLiteral("Workplace"),
       QStringLiteral("IdWorkplace"),
       {QStringLiteral("WrkpName"), QStringLiteral("Synonym"), QStringLiteral("Phone")}},
      {QStringLiteral("Department_Text"),
       QStringLiteral("Department"),
       QStringLiteral("IdDepartment"),
       {QStringLiteral("DprtName"), QStringLiteral("Synonym")}},
  };
  return I;
}

QStringList SchemaV6(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  const TSearchIndexes& I = SearchIndexes();
  QStringList R;
  // TextIndexText's result is appended for one index after another, in this fixed order.
  for (const TTextIndex* Index : {&I.Entries, &I.Devices, &I.Workplaces, &I.Departments})
    R.append(D.TextIndexText(*Index));
  return R;
}
