/*
 * Copies the open register to a file, keeps dated daily copies and puts a chosen copy back. Daily
 * and Restore both save the register through Write, which hands the work to the connection's
 * engine. Restore first takes the register for itself, copies the chosen file to a scratch file
 * and has Check open and judge that scratch; then it saves the present register under a new name
 * and replaces its contents last. A refusal in the earlier steps thus comes before the contents
 * are replaced.
 */
#include "Backup.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Backup {
namespace {

QString Shown(const QString& Path) {
  return QDir::toNativeSeparators(Path);
}

// The suffixes name SQLite's side files, which could be taken for part of a later database of the
// same name if they stayed. Where one is missing, remove returns false, which is ignored.
void RemoveWithCompanions(const QString& File) {
  for (const char* Suffix : {"", "-journal", "-wal", "-shm"})
    QFile::remove(File + QLatin1String(Suffix));
}

// A copy taken out of the user's file before anything reads it: opening a
// database may change its file (a log of changes, recovery), and the user's
// copy stays as it was.
struct TScratch {
  QString Path;
  ~TScratch() { RemoveWithCompanions(Path); }
};

// Copy is the file that gets opened; File only goes into the messages, so the user reads the name
// they chose and not the scratch file's.
void Check(const TConnection& Db, const QString& Copy, const QString& File) {
  TConnection C;
  C.SetEngine(Db.Engine());
  C.SetDataSource(Copy);
  const QString Unfit =
      QStringLiteral("Файл «%1» не является исправной резервной копией базы данных Vantorix")
          .arg(Shown(File));
  try {
    C.Open();
  } catch (const Exception& E) {
    throw EDatabaseRefused(Unfit + QStringLiteral("; база данных не изменена."),
                           E.Message() + QLatin1Char(' ') + E.Detail());
  }
  const QString Problem = C.BackEnd().IntegrityProblem(C);
  if (!Problem.isEmpty())
    throw EDatabaseRefused(
        Unfit + QStringLiteral(": проверка нашла повреждения. База данных не изменена."), Problem);
  // A version of 0 or above LatestVersion is refused; an older schema passes.
  const int Version = Schema::Version(C);
  if (Version == 0)
    throw EDatabaseRefused(Unfit + QStringLiteral(": в нём нет таблиц реестра. База данных не "
                                                  "изменена."));
  if (Version > Schema::LatestVersion())
    throw EDatabaseRefused(
        QStringLiteral("Резервная копия «%1» сделана более новой версией программы (версия схемы "
                       "%2, эта программа знает версии до %3). Обновите программу; база данных "
                       "не изменена.")
            .arg(Shown(File))
            .arg(Version)
            .arg(Schema::LatestVersion()));
  C.Close();
}

} // namespace

void Write(TConnection& Db, const QString& File, const std::function<void(int, int)>& Progress) {
  Db.BackEnd().BackUp(Db, File, Progress);
}

QString Folder(const QString& DataSource) {
  return DataSource + QStringLiteral(".backups");
}

TDaily Daily(TConnection& Db, const QDate& Today) {
  TDaily R;
  const QDir Dir(Folder(Db.DataSource()));
  if (!QDir().mkpath(Dir.path()))
    throw EDatabaseError(
        QStringLiteral("Папка резервных копий «%1» не создана.").arg(Shown(Dir.path())));
  const QString Name = Today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".sqlite");
  if (!Dir.exists(Name)) {
    Write(Db, Dir.filePath(Name));
    R.Written = Dir.filePath(Name);
  }
  // Names are dates, so their order is the days'; a copy kept before a
  // restore has a longer name and is left to the user.
  const QStringList Days =
      Dir.entryList({QStringLiteral("\?\?\?\?-\?\?-\?\?.sqlite")}, QDir::Files, QDir::Name);
  // Days runs from oldest to newest, so the loop stops KeptDays short of its end: with 9 files, I
  // = 0 and 1 pass (1 + 7 < 9) and the two oldest go. Removed counts just the files that were
  // really deleted.
  for (int I = 0; I + KeptDays < Days.size(); ++I)
    if (QFile::remove(Dir.filePath(Days[I]))) ++R.Removed;
  return R;
}

QString Restore(TConnection& Db, const QString& File) {
  const QFileInfo Source(File);
  if (!Source.isFile())
    throw EDatabaseError(
        QStringLiteral("Файл резервной копии «%1» не найден; база данных не изменена.")
            .arg(Shown(File)));
  // Canonical paths resolve links and relative parts, so the register is recognised under another
  // spelling of its path too.
  if (Source.canonicalFilePath() == QFileInfo(Db.DataSource()).canonicalFilePath())
    throw EDatabaseError(
        QStringLiteral("«%1» — это сам файл базы данных, а не резервная копия.").arg(Shown(File)));
  // Refused before anything is done while another program has it open.
  Db.BackEnd().HoldAlone(Db);
  TScratch Scratch{Db.DataSource() + QStringLiteral(".restoring")};
  // QFile::copy refuses to overwrite, so a scratch file left by an interrupted restore would stop
  // this one.
  RemoveWithCompanions(Scratch.Path);
  if (!QFile::copy(File, Scratch.Path))
    throw EDatabaseError(QStringLiteral("Файл «%1» не прочитан (нет права или места на диске); "
                                        "база данных не изменена.")
                             .arg(Shown(File)));
  Check(Db, Scratch.Path, File);
  const QString Folder = Backup::Folder(Db.DataSource());
  if (!QDir().mkpath(Folder))
    throw EDatabaseError(
        QStringLiteral("Папка резервных копий «%1» не создана.").arg(Shown(Folder)));
  const QString Kept = QDir(Folder).filePath(
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")) +
      QStringLiteral("-перед-восстановлением.sqlite"));
  // Saved before RestoreFrom overwrites anything: if this throws, the register's contents haven't
  // been replaced yet.
  Write(Db, Kept);
  Db.BackEnd().RestoreFrom(Db, Scratch.Path);
  return Kept;
}

} // namespace Backup
