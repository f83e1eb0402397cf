// Others' changes of an embedded register: the file's data version, which
// moves when another connection commits (and not for this one's own), read
// four times a second.
#include "Connection.h"
#include "SqliteBackEnd.h"

#include <QTimer>
#include <sqlite3.h>

namespace {

qint64 DataVersion(sqlite3* H) {
  sqlite3_stmt* S = nullptr;
  qint64 R = -1;
  if (sqlite3_prepare_v2(H, "PRAGMA data_version", -1, &S, nullptr) == SQLITE_OK &&
      sqlite3_step(S) == SQLITE_ROW)
    R = sqlite3_column_int64(S, 0);
  sqlite3_finalize(S);
  return R;
}

class TDataVersionWatch : public QTimer {
public:
  TDataVersionWatch(TConnection& Db, const std::function<void(const QString&)>& Changed)
      : FDb(&Db), FChanged(Changed) {
    if (sqlite3* H = TSqliteBackEnd::Handle(Db)) FSeen = DataVersion(H);
    connect(this, &QTimer::timeout, this, [this] { Look(); });
    start(250);
  }

private:
  void Look() {
    sqlite3* H = TSqliteBackEnd::Handle(*FDb);
    if (!H) return;
    const qint64 Now = DataVersion(H);
    if (Now < 0 || Now == FSeen) return;
    FSeen = Now;
    FChanged(QString());
  }

  TConnection* FDb;
  std::function<void(const QString&)> FChanged;
  qint64 FSeen = -1;
};

} // namespace

std::unique_ptr<QObject>
TSqliteBackEnd::WatchChanges(TConnection& Db,
                             const std::function<void(const QString&)>& Changed) const {
  return std::make_unique<TDataVersionWatch>(Db, Changed);
}
