#pragma once

#include <QList>
#include <QSet>
#include <QString>

/// Which part of a fragment the trigram index should be asked for. The index
/// reads the whole list of rows of every trigram it is given, and a trigram
/// that many rows hold ("инв" of inventory numbers) costs the reading of a
/// large part of the table's entries while narrowing little. Such trigrams are
/// told from a sample of the column's texts, the one the server keeps for its
/// planner; the index is then asked for the longest part of the fragment
/// without them, and the whole fragment is checked on the rows it gives.
namespace PostgresProbe {

/// One text of the column's sample; Share is the part of the table's rows
/// that hold it exactly (a frequent value), or a negative number for a value
/// of the histogram, which stands for an equal part of the other rows.
struct TSampleValue {
  QString Text;
  double Share = -1;
};

/// The three-character windows of the texts that occur in at least `Least`
/// of the rows the sample stands for: a twentieth. The list of such a
/// trigram costs the index more to read than the rows it would spare the
/// table from rechecking (the search benchmarks on a million entries show
/// it, e.g. for "в04", which a tenth of the inventory numbers hold).
QSet<QString> CommonGrams(const QList<TSampleValue>& Sample, double Least = 0.05);

/// The longest part of the folded fragment, at least three characters, that
/// holds none of the common windows; the fragment itself when it holds none
/// or when no such part is left.
QString RarePart(const QString& Folded, const QSet<QString>& Common);

} // namespace PostgresProbe
