// The stored program versions.
#include "ProcHelpers.h"
#include "VersionProcs.h"

#include "VersionKey.h"

namespace {

// CheckVersionMax: one row with the newest stored program version, compared
// number by number; the updater's row ("update") never counts. No row when
// no program version is stored.
void CheckVersionMax(TProcContext& X) {
  QSqlQuery Q =
      X.Exec(QStringLiteral(R"(SELECT "Version" FROM "VXProgramm" WHERE "Version" <> 'update')"));
  QString Best;
  while (Q.next()) {
    const QString Key = Q.value(0).toString();
    if (Best.isEmpty() || VersionKey::Compare(Best, Key) < 0) Best = Key;
  }
  TResultSet R;
  R.Columns = {Col("MaxVersion", ftString, 50)};
  if (!Best.isEmpty()) R.AddRow({Best});
  X.SetResult(std::move(R));
}

} // namespace

void RegisterVersionProcedures() {
  static bool Done = false;
  if (Done) return;
  Done = true;
  Define("CheckVersionMax", {}, {Col("MaxVersion", ftString, 50)}, false, &CheckVersionMax);
  // CheckVersionFile: the row of a version (or "update"), the size of its
  // stored program and the signature, without the program itself, which is
  // read in pieces (TBackEnd::ReadBlob) however large it is.
  DefineQuery("CheckVersionFile", {In("@VR", ftString, 50)},
              {{"ID", ftInteger, 0, R"("ID")"},
               {"Size", ftLargeint, 0, R"(length("Programm"))"},
               {"Signature", ftBlob}},
              R"(FROM "VXProgramm" WHERE "Version" = ?)");
  // CheckVersionProg: the stored program of a version and its signature.
  DefineQuery("CheckVersionProg", {In("@VR", ftString, 50)},
              {{"Programm", ftBlob}, {"Signature", ftBlob}},
              R"(FROM "VXProgramm" WHERE "Version" = ?)");
  // CheckVersionChange: what a version changed, for the user.
  DefineQuery("CheckVersionChange", {In("@VR", ftString, 50)}, {{"Change", ftMemo}},
              R"(FROM "VXProgramm" WHERE "Version" = ?)");
}
