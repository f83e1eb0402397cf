#include "PostgresProbe.h"

#include <QHash>

namespace PostgresProbe {

QSet<QString> CommonGrams(const QList<TSampleValue>& Sample, double Least) {
  // A frequent value stands for its own share; the histogram's values share
  // what is left equally.
  double Frequent = 0;
  int Histogram = 0;
  for (const TSampleValue& V : Sample) {
    if (V.Share >= 0)
      Frequent += V.Share;
    else
      ++Histogram;
  }
  const double Each = Histogram > 0 ? qMax(0.0, 1 - Frequent) / Histogram : 0;
  QHash<QString, double> Shares;
  for (const TSampleValue& V : Sample) {
    QSet<QString> Seen;
    for (int I = 0; I + 3 <= V.Text.size(); ++I)
      Seen.insert(V.Text.mid(I, 3));
    for (const QString& Gram : Seen)
      Shares[Gram] += V.Share >= 0 ? V.Share : Each;
  }
  QSet<QString> R;
  for (auto It = Shares.cbegin(); It != Shares.cend(); ++It)
    if (It.value() >= Least) R.insert(It.key());
  return R;
}

QString RarePart(const QString& Folded, const QSet<QString>& Common) {
  if (Common.isEmpty()) return Folded;
  int BestStart = 0, BestSize = 0, Start = 0;
  // Windows I .. I+2; a run of rare windows from Start to I covers the
  // characters Start .. I+2.
  for (int I = 0; I + 3 <= Folded.size(); ++I) {
    if (Common.contains(Folded.mid(I, 3))) {
      Start = I + 1;
      continue;
    }
    if (I + 3 - Start > BestSize) {
      BestStart = Start;
      BestSize = I + 3 - Start;
    }
  }
  return BestSize >= 3 ? Folded.mid(BestStart, BestSize) : Folded;
}

} // namespace PostgresProbe
