// Others' changes of a register on a server: a statement trigger on each
// table sends the table's name on the channel vx_changes; PostgreSQL
// delivers one notice per table and committed transaction. The program
// listens on its own connection and reads what came four times a second,
// without a query, leaving aside its own.
#include "Connection.h"
#include "PostgresBackEnd.h"

#include <QTimer>
#include <libpq-fe.h>

namespace {

const char* const Channel = "vx_changes";

class TNoticeWatch : public QTimer {
public:
  TNoticeWatch(TConnection& Db, const std::function<void(const QString&)>& Changed)
      : FDb(&Db), FChanged(Changed) {
    Listen();
    connect(this, &QTimer::timeout, this, [this] { Look(); });
    start(250);
  }

private:
  // Again after the connection was opened anew (a standby that took over).
  void Listen() {
    PGconn* H = TPostgresBackEnd::Handle(*FDb);
    if (!H) return;
    PGresult* R = PQexec(H, QByteArray("LISTEN ").append(Channel).constData());
    if (PQresultStatus(R) == PGRES_COMMAND_OK) FListening = PQbackendPID(H);
    PQclear(R);
  }
  void Look() {
    PGconn* H = TPostgresBackEnd::Handle(*FDb);
    if (!H) return;
    // Not while a reader's pipeline owns the connection.
    if (PQpipelineStatus(H) != PQ_PIPELINE_OFF || PQisBusy(H)) return;
    if (FListening != PQbackendPID(H)) {
      if (PQtransactionStatus(H) != PQTRANS_IDLE) return;
      Listen();
    }
    PQconsumeInput(H);
    QStringList Tables;
    while (PGnotify* N = PQnotifies(H)) {
      if (N->be_pid != PQbackendPID(H) && qstrcmp(N->relname, Channel) == 0) {
        const QString Table = QString::fromUtf8(N->extra);
        if (!Tables.contains(Table)) Tables.append(Table);
      }
      PQfreemem(N);
    }
    for (const QString& T : Tables)
      FChanged(T);
  }

  TConnection* FDb;
  std::function<void(const QString&)> FChanged;
  int FListening = 0;
};

} // namespace

QStringList TPostgresBackEnd::ChangeNoticeText(const QStringList& Tables) const {
  QStringList R{QStringLiteral(R"(CREATE OR REPLACE FUNCTION "vx_change_notice"() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('vx_changes', TG_TABLE_NAME);
  RETURN NULL;
END $$)")};
  for (const QString& T : Tables)
    R.append(QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON %2 "
                            "FOR EACH STATEMENT EXECUTE FUNCTION \"vx_change_notice\"()")
                 .arg(QuoteName(T + QStringLiteral("_notice")), QuoteName(T)));
  return R;
}

std::unique_ptr<QObject>
TPostgresBackEnd::WatchChanges(TConnection& Db,
                               const std::function<void(const QString&)>& Changed) const {
  return std::make_unique<TNoticeWatch>(Db, Changed);
}
