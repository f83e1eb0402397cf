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
  QSqlQuery Q = X.Exec(
      QStringLiteral("SELECT \"Version\" FROM \"VXProgramm\" WHERE \"Version\" <> 'update'"));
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

void CheckVersionProg(TProcContext& X) {
  X.SetResult(
      X.Exec(QStringLiteral(
                 "SELECT \"Programm\", \"Signature\" FROM \"VXProgramm\" WHERE \"Version\" = ?"),
             {X.Param(QStringLiteral("@VR"))}));
}

void CheckVersionChange(TProcContext& X) {
  X.SetResult(X.Exec(QStringLiteral("SELECT \"Change\" FROM \"VXProgramm\" WHERE \"Version\" = ?"),
                     {X.Param(QStringLiteral("@VR"))}));
}

} // namespace

void RegisterVersionProcedures() {
  Define("CheckVersionMax", {}, {Col("MaxVersion", ftString, 50)}, false, &CheckVersionMax);
  Define("CheckVersionProg", {In("@VR", ftString, 50)},
         {Col("Programm", ftBlob), Col("Signature", ftBlob)}, false, &CheckVersionProg);
  Define("CheckVersionChange", {In("@VR", ftString, 50)}, {Col("Change", ftMemo)}, false,
         &CheckVersionChange);
}
