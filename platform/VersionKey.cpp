/*
 * Orders version keys by splitting them at the dots and comparing the parts as numbers from left
 * to right, so 8.9 comes before 8.33.
 */
#include "VersionKey.h"

#include <QList>
#include <QRegularExpression>

namespace {

QList<qlonglong> Numbers(const QString& Key) {
  QList<qlonglong> R;
  for (const QString& Part : Key.split(QLatin1Char('.')))
    R.append(Part.trimmed().toLongLong());
  while (!R.isEmpty() && R.last() == 0)
    R.removeLast(); // "8.33" is "8.33.0"
  return R;
}

} // namespace

int VersionKey::Compare(const QString& A, const QString& B) {
  const QList<qlonglong> X = Numbers(A), Y = Numbers(B);
  return X < Y ? -1 : Y < X ? 1 : 0;
}

bool VersionKey::IsVersion(const QString& Key) {
  // At most nine digits a part, so none can overflow toLongLong and count as 0.
  static const QRegularExpression Form(QStringLiteral("^\\d{1,9}(\\.\\d{1,9})*$"));
  return Form.match(Key).hasMatch() && Compare(Key, QStringLiteral("0")) > 0;
}
