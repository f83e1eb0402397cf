// Copies of the embedded register through SQLite's online backup: a copy
// written while other programs go on using the file, and a copy put back
// into a register that one connection holds alone.
#include "Connection.h"
#include "Exceptions.h"
#include "SqliteBackEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace {

struct TCloseDb {
  void operator()(sqlite3* H) const { sqlite3_close_v2(H); }
};
using TDb = std::unique_ptr<sqlite3, TCloseDb>;

sqlite3* Open(const TConnection& Db) {
  sqlite3* H = TSqliteBackEnd::Handle(Db);
  if (!H) throw EDatabaseError(QStringLiteral("Нет соединения с базой данных."));
  return H;
}

QString Said(sqlite3* H) {
  return QString::fromUtf8(sqlite3_errmsg(H));
}

TDb OpenFile(const QString& File, int Flags, const QString& Problem) {
  sqlite3* H = nullptr;
  const int Rc = sqlite3_open_v2(QFile::encodeName(File).constData(), &H, Flags, nullptr);
  TDb Db(H);
  if (Rc != SQLITE_OK)
    throw EDatabaseError(Problem, H ? Said(H) : QString::fromUtf8(sqlite3_errstr(Rc)));
  return Db;
}

void Exec(sqlite3* H, const char* Sql, const QString& Problem) {
  if (sqlite3_exec(H, Sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw EDatabaseError(Problem, Said(H));
}

// Pages per step. Between steps the source's read transaction stays open, so
// the copy is of one moment however long it takes, and writers are not held
// up meanwhile (the register runs in WAL mode).
constexpr int StepPages = 256;

void Copy(sqlite3* To, sqlite3* From, const std::function<void(int, int)>& Progress,
          const QString& Problem) {
  sqlite3_backup* B = sqlite3_backup_init(To, "main", From, "main");
  if (!B) throw EDatabaseError(Problem, Said(To));
  int Rc = SQLITE_OK;
  while (Rc == SQLITE_OK) {
    Rc = sqlite3_backup_step(B, StepPages);
    if (Progress && (Rc == SQLITE_OK || Rc == SQLITE_DONE)) {
      const int Total = sqlite3_backup_pagecount(B);
      Progress(Total - sqlite3_backup_remaining(B), Total);
    }
  }
  const QString Detail = QString::fromUtf8(sqlite3_errstr(Rc));
  sqlite3_backup_finish(B);
  if (Rc != SQLITE_DONE) throw EDatabaseError(Problem, Detail);
}

// The name is on the disk for good only once its folder is written out.
void SyncFolder(const QString& Path) {
  const int Fd =
      ::open(QFile::encodeName(QFileInfo(Path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (Fd < 0) return;
  ::fsync(Fd);
  ::close(Fd);
}

void RemoveLeftovers(const QString& Part) {
  for (const char* Suffix : {"", "-journal", "-wal", "-shm"})
    QFile::remove(Part + QLatin1String(Suffix));
}

} // namespace

void TSqliteBackEnd::BackUp(TConnection& Db, const QString& File,
                            const std::function<void(int, int)>& Progress) const {
  sqlite3* From = Open(Db);
  const QString Problem =
      QStringLiteral("Резервная копия «%1» не записана.").arg(QDir::toNativeSeparators(File));
  // Written under another name and renamed when whole: a copy cut short
  // (a full disk, a killed program) never stands where a good one stood.
  const QString Part = File + QStringLiteral(".part");
  RemoveLeftovers(Part);
  {
    TDb To = OpenFile(Part, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, Problem);
    const bool OwnRead = sqlite3_get_autocommit(From) != 0;
    if (OwnRead) {
      Exec(From, "BEGIN", Problem);
      Exec(From, "SELECT COUNT(*) FROM sqlite_master", Problem);
    }
    try {
      Copy(To.get(), From, Progress, Problem);
    } catch (...) {
      if (OwnRead) sqlite3_exec(From, "ROLLBACK", nullptr, nullptr, nullptr);
      To.reset();
      RemoveLeftovers(Part);
      throw;
    }
    if (OwnRead) sqlite3_exec(From, "ROLLBACK", nullptr, nullptr, nullptr);
    // The copy is of a register in WAL mode and would open so; it is a
    // file of its own, kept whole in one file.
    Exec(To.get(), "PRAGMA journal_mode = DELETE", Problem);
  }
  if (std::rename(QFile::encodeName(Part).constData(), QFile::encodeName(File).constData()) != 0) {
    const QString Detail = QString::fromLocal8Bit(std::strerror(errno));
    RemoveLeftovers(Part);
    throw EDatabaseError(Problem, Detail);
  }
  SyncFolder(File);
}

QString TSqliteBackEnd::IntegrityProblem(TConnection& Db) const {
  sqlite3* H = Open(Db);
  sqlite3_stmt* S = nullptr;
  if (sqlite3_prepare_v2(H, "PRAGMA integrity_check(20)", -1, &S, nullptr) != SQLITE_OK)
    return Said(H);
  QStringList Found;
  int Rc;
  while ((Rc = sqlite3_step(S)) == SQLITE_ROW)
    Found.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(S, 0))));
  sqlite3_finalize(S);
  if (Rc != SQLITE_DONE) return Said(H);
  if (Found == QStringList{QStringLiteral("ok")}) return QString();
  return Found.join(QLatin1Char('\n'));
}

void TSqliteBackEnd::HoldAlone(TConnection& Db) const {
  sqlite3* H = Open(Db);
  // In WAL mode every open connection keeps a shared lock on the file; the
  // exclusive lock taken by a write is therefore had only by the one
  // connection left, and in exclusive locking mode it is kept until closed.
  sqlite3_busy_timeout(H, 0);
  const QString Problem = QStringLiteral("База данных недоступна.");
  Exec(H, "PRAGMA locking_mode = EXCLUSIVE", Problem);
  if (sqlite3_exec(H, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    const QString Detail = Said(H);
    sqlite3_exec(H, "PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
    throw EDatabaseRefused(
        QStringLiteral("База данных «%1» открыта другой программой (Vantorix, update, load или "
                       "сервер отчётов). Закройте их и повторите; база не изменена.")
            .arg(QDir::toNativeSeparators(Db.Database().databaseName())),
        Detail);
  }
  Exec(H, "COMMIT", Problem);
}

void TSqliteBackEnd::RestoreFrom(TConnection& Db, const QString& File) const {
  const QString Problem = QStringLiteral("База данных не восстановлена из «%1»; она не изменена.")
                              .arg(QDir::toNativeSeparators(File));
  TDb From = OpenFile(File, SQLITE_OPEN_READONLY, Problem);
  // One write transaction of the destination: all the pages or none.
  Copy(Open(Db), From.get(), nullptr, Problem);
}
