#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TConnection;

/// A whole register copied from one database into another, of the same
/// engine or another: every table with its keys, the keys given so far, the
/// history and the sealed passwords as they are (the same key file opens
/// them). The target is empty, or holds only what a new register holds;
/// the copy is one transaction there, so it is whole or not at all.
namespace RegisterCopy {

/// One table's rows and a digest of them that does not depend on their
/// order or on how an engine stores a value.
struct TTableSum {
  QString Table;
  qint64 Rows = 0;
  QByteArray Digest;
};

struct TCopied {
  QList<TTableSum> From;
  QList<TTableSum> To;
  /// The tables whose rows or digests differ.
  QStringList Differing() const;
};

/// Told of each table as its rows are being copied: rows so far.
using TProgress = std::function<void(const QString& Table, qint64 Rows)>;

/// The register's tables, parents before the tables that refer to them,
/// in the order a copy writes them.
QStringList InOrder(TConnection& Db);

/// Copies From into To; throws (EDatabaseError) what stopped it, and To
/// then holds none of the rows.
void Copy(TConnection& From, TConnection& To, const TProgress& Progress = nullptr);

/// The sums of every table of From beside those of To.
TCopied Compare(TConnection& From, TConnection& To);

/// The sums of every table of the register.
QList<TTableSum> Sums(TConnection& Db);

} // namespace RegisterCopy
