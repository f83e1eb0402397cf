// The stored program versions.
#include "ProcHelpers.h"

namespace {

// The numbers of a version key ("8.33.04200694"), for comparing keys by value.
QList<qlonglong> KeyNumbers(const QString& Key) {
  QList<qlonglong> R;
  for (const QString& Part : Key.split(QLatin1Char('.')))
    R.append(Part.trimmed().toLongLong());
  return R;
}

// CheckVersionMax: one row with the newest stored program version, compared
// number by number; the updater's row ("update") never counts. No row when
// no program version is stored.
void CheckVersionMax(TProcContext& X) {
  QSqlQuery Q =
      X.Exec(QStringLiteral(R"(SELECT "Version" FROM "VXProgramm" WHERE "Version" <> 'update')"));
  QString Best;
  QList<qlonglong> BestNumbers;
  while (Q.next()) {
    const QString Key = Q.value(0).toString();
    const QList<qlonglong> Numbers = KeyNumbers(Key);
    if (Best.isEmpty() || BestNumbers < Numbers) {
      Best = Key;
      BestNumbers = Numbers;
    }
  }
  TResultSet R;
  R.Columns = {Col("MaxVersion", ftString, 50)};
  if (!Best.isEmpty()) R.AddRow({Best});
  X.SetResult(std::move(R));
}

} // namespace

void RegisterVersionProcedures() {
  Define("CheckVersionMax", {}, {Col("MaxVersion", ftString, 50)}, false, &CheckVersionMax);
  // CheckVersionProg: the stored program of a version and its signature.
  DefineQuery("CheckVersionProg", {In("@VR", ftString, 50)},
              {{"Programm", ftBlob}, {"Signature", ftBlob}},
              R"(FROM "VXProgramm" WHERE "Version" = ?)");
  // CheckVersionChange: what a version changed, for the user.
  DefineQuery("CheckVersionChange", {In("@VR", ftString, 50)}, {{"Change", ftMemo}},
              R"(FROM "VXProgramm" WHERE "Version" = ?)");
}
