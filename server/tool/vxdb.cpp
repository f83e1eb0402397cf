// vxdb: creates or migrates a database, fills it with demo or benchmark data,
// purges the history of changes past its keeping, and backs up and restores
// the embedded register.
#include "Backup.h"
#include "Connection.h"
#include "DemoData.h"
#include "Exceptions.h"
#include "History.h"
#include "Register.h"
#include "RegisterCopy.h"
#include "Schema.h"
#include "SecretKey.h"
#include "ServerProcs.h"
#include "TimeZone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// The source of a copy: an installation's settings file, or
// "engine:source[:database]" (a server's port stays with its host: a last
// part of digits only is a port, not a database).
QString ParseSource(const QString& Text, TInstallSettings& From) {
  // "postgres:db1:5432:Vantorix" is cut at the first colon into the engine and
  // "db1:5432:Vantorix", then at the last colon into the server "db1:5432" and the database
  // "Vantorix". The result is an empty text on success, otherwise the message to show.
  const int Colon = Text.indexOf(QLatin1Char(':'));
  TEngine Engine;
  // A text with no colon, or with something other than an engine's name before it, is taken for
  // the path of a settings file.
  if (Colon > 0 && TBackEnd::ParseEngine(Text.left(Colon), Engine)) {
    From.Engine = Engine;
    QString Rest = Text.mid(Colon + 1);
    // An engine that keeps its data in a file skips the split, so a path with further colons stays
    // whole.
    if (!TBackEnd::Create(Engine)->FileDataSource()) {
      const int Last = Rest.lastIndexOf(QLatin1Char(':'));
      const QString Tail = Last > 0 ? Rest.mid(Last + 1) : QString();
      bool Digits = false;
      Tail.toInt(&Digits);
      // In "postgres:db1:5432" the last part is all digits, so it stays with the host and the
      // database takes its default name.
      if (!Tail.isEmpty() && !Digits) {
        From.DatabaseName = Tail;
        Rest = Rest.left(Last);
      } else {
        From.DatabaseName = QStringLiteral("Vantorix");
      }
    }
    From.DataSource = Rest;
    if (Rest.isEmpty())
      return QStringLiteral(
                 "Не указан источник копирования после «%1»: нужен файл базы или сервер.")
          .arg(Text.left(Colon + 1));
    return QString();
  }
  // A settings file can fail in two ways, and both come back as text: it could not be loaded, or
  // CompleteRegisterSettings found something to report.
  From = TInstallSettings::Load(Text, true);
  if (!From.Error.isEmpty()) return From.Error;
  return CompleteRegisterSettings(From);
}

// One table's row count and digest in the form printed for both sides of the comparison.
QString Line(const RegisterCopy::TTableSum& S) {
  return QStringLiteral("%1 строк, сумма %2").arg(S.Rows).arg(QString::fromLatin1(S.Digest));
}

// Copies, then compares the two registers table by table. The result is the program's exit code: 0
// only when the comparison finds no difference, 1 for a missing source, a difference or an
// exception.
int CopyRegister(const TInstallSettings& FromSettings, const TInstallSettings& ToSettings) {
  try {
    TConnection From, To;
    // The set-up comes before the file check because the check asks the connection for its back
    // end and its data source.
    SetUpRegister(From, FromSettings);
    // A copy never makes a source: a missing file is an error, not a new register.
    if (From.BackEnd().FileDataSource() && !QFileInfo(From.DataSource()).isFile()) {
      std::fprintf(stderr, "Файл базы данных «%s» не найден.\n",
                   From.DataSource().toUtf8().constData());
      return 1;
    }
    From.Open();
    OpenRegister(To, ToSettings, roCreate);
    RegisterCopy::Copy(From, To, [](const QString& Table, qint64 Rows) {
      std::printf("%s: %lld\n", Table.toUtf8().constData(), static_cast<long long>(Rows));
      // Without the flush the progress would sit in the buffer when the output goes to a pipe or a
      // file.
      std::fflush(stdout);
    });
    const RegisterCopy::TCopied R = RegisterCopy::Compare(From, To);
    std::puts("\nТаблица: источник | копия");
    // The source's list leads. A table with no counterpart at the same position in the copy is
    // printed as "нет" instead of being read past the end of the list.
    for (int I = 0; I < R.From.size(); ++I)
      std::printf("%s: %s | %s\n", R.From[I].Table.toUtf8().constData(),
                  Line(R.From[I]).toUtf8().constData(),
                  I < R.To.size() ? Line(R.To[I]).toUtf8().constData() : "нет");
    // Differing tables make the run fail, but the rows already copied are not removed here.
    const QStringList Differing = R.Differing();
    if (!Differing.isEmpty()) {
      std::fprintf(stderr, "Копия расходится с источником в таблицах: %s.\n",
                   Differing.join(QStringLiteral(", ")).toUtf8().constData());
      return 1;
    }
    std::puts("Копия совпадает с источником.");
    return 0;
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
}

} // namespace

// The options are checked first, then one of three paths is taken: a copy from another register, a
// backup or restore, or the usual run that creates, migrates and fills. The first two return on
// their own, so --demo, --scale and --purge have no effect beside them. The exit code is 2 for
// wrong options, 1 for work that failed and 0 for success.
int main(int argc, char** argv) {
  ReadTimeZoneOnce();
  QCoreApplication App(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vxdb"));
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      QStringLiteral("Создаёт или обновляет базу данных Vantorix и заполняет её данными. "
                     "На сервере PostgreSQL недостающая база создаётся (UTF8, локаль C.UTF-8)."));
  const QCommandLineOption Help = Parser.addHelpOption();
  const QCommandLineOption Engine(QStringLiteral("engine"), QStringLiteral("sqlite или postgres."),
                                  QStringLiteral("engine"), QStringLiteral("sqlite"));
  const QCommandLineOption Source(
      QStringLiteral("data-source"),
      QStringLiteral("Файл SQLite или сервер PostgreSQL (host[:port])."), QStringLiteral("source"));
  const QCommandLineOption Database(
      QStringLiteral("database"), QStringLiteral("База данных PostgreSQL (по умолчанию Vantorix)."),
      QStringLiteral("name"), QStringLiteral("Vantorix"));
  const QCommandLineOption Demo(QStringLiteral("demo"),
                                QStringLiteral("Заполнить пустую базу демонстрационными данными."));
  const QCommandLineOption Scale(
      QStringLiteral("scale"),
      QStringLiteral("Заполнить пустую базу для замеров: подразделения,рабочие места,"
                     "устройства,компоненты (например 1000,10,10,0)."),
      QStringLiteral("N,W,D,C"));
  const QCommandLineOption KeyFile(
      QStringLiteral("key-file"),
      QStringLiteral("Ключ паролей карточек ([Secrets] KeyFile установки); недостающий "
                     "создаётся, пока в базе нет запечатанных паролей. Для SQLite по умолчанию "
                     "ключ рядом с базой (файл.key), как у программы."),
      QStringLiteral("file"));
  const QCommandLineOption Purge(QStringLiteral("purge"),
                                 QStringLiteral("Удалить записи истории изменений и удалённые "
                                                "объекты старше срока хранения (--keep-days)."));
  const QCommandLineOption KeepDays(
      QStringLiteral("keep-days"),
      QStringLiteral(
          "Срок хранения истории в днях ([History] KeepDays установки), по умолчанию 90."),
      QStringLiteral("days"), QStringLiteral("90"));
  const QCommandLineOption BackUpTo(
      QStringLiteral("backup"),
      QStringLiteral("Записать резервную копию встроенной базы в файл, пока программы работают с "
                     "ней."),
      QStringLiteral("file"));
  const QCommandLineOption RestoreFrom(
      QStringLiteral("restore"),
      QStringLiteral(
          "Восстановить встроенную базу из резервной копии (проверив её); база не должна "
          "быть открыта другими программами, прежняя сохраняется в папке копий."),
      QStringLiteral("file"));
  const QCommandLineOption CopyFrom(
      QStringLiteral("copy-from"),
      QStringLiteral("Скопировать весь реестр в пустую базу (--engine, --data-source, "
                     "--database) из другой: файл настроек установки или engine:источник[:база], "
                     "например sqlite:/путь/Vantorix.db или postgres:db1:5432:Vantorix. Пароли "
                     "карточек копируются запечатанными: нужен тот же файл ключа."),
      QStringLiteral("source"));
  Parser.addOptions({Engine, Source, Database, Demo, Scale, KeyFile, Purge, KeepDays, BackUpTo,
                     RestoreFrom, CopyFrom});
  // Wrong options end with 2 (the README's promise), not QCommandLineParser's 1.
  if (!Parser.parse(App.arguments())) {
    std::fprintf(stderr, "%s\n", Parser.errorText().toUtf8().constData());
    return 2;
  }
  // showHelp ends the process. It stands before the check for --data-source so that --help works
  // alone.
  if (Parser.isSet(Help)) Parser.showHelp(0);
  if (!Parser.isSet(Source)) {
    std::fputs("Укажите --data-source.\n", stderr);
    return 2;
  }
  TInstallSettings Settings;
  Settings.DataSource = Parser.value(Source);
  Settings.DatabaseName = Parser.value(Database);
  // An option not given leaves this empty; the path in effect is asked of SecretKeyPath further
  // down.
  Settings.SecretKeyFile = Parser.value(KeyFile).trimmed();
  if (!TBackEnd::ParseEngine(Parser.value(Engine), Settings.Engine)) {
    std::fprintf(stderr, "Неизвестный сервер базы данных «%s»: укажите sqlite или postgres.\n",
                 Parser.value(Engine).toUtf8().constData());
    return 2;
  }
  bool KeepOk = false;
  const int Keep = Parser.value(KeepDays).trimmed().toInt(&KeepOk);
  // The period is checked even without --purge; its default of 90 passes. The lower bound of one
  // day keeps a purge from reaching up to the present moment.
  if (!KeepOk || Keep < 1) {
    std::fprintf(stderr, "Неверный срок хранения «%s»: укажите число дней, не меньше одного.\n",
                 Parser.value(KeepDays).toUtf8().constData());
    return 2;
  }
  // "N,W,D,C": departments, workplaces per department, devices per
  // workplace, components per device; missing trailing numbers take defaults.
  DemoData::TScale Scaled;
  if (Parser.isSet(Scale)) {
    const QStringList Parts = Parser.value(Scale).split(QLatin1Char(','));
    // The pointers follow the order of the numbers in the option, so one loop can fill the four
    // fields. Targets and Defaults must keep the same order.
    int* const Targets[] = {&Scaled.Departments, &Scaled.Workplaces, &Scaled.Devices,
                            &Scaled.Components};
    const int Defaults[] = {1000, 10, 10, 0};
    // More than four parts are refused outright. "500,,5" gives 500 departments, 10 workplaces, 5
    // devices and 0 components: the empty second part and the absent fourth keep their defaults.
    bool Ok = Parts.size() <= 4;
    for (int I = 0; I < 4 && Ok; ++I) {
      *Targets[I] = Defaults[I];
      // toInt clears Ok for a part that is not a number, and the line after it does so for a
      // negative one; either ends the loop.
      if (I < Parts.size() && !Parts[I].trimmed().isEmpty())
        *Targets[I] = Parts[I].trimmed().toInt(&Ok);
      Ok = Ok && *Targets[I] >= 0;
    }
    if (!Ok) {
      std::fprintf(stderr,
                   "Неверное значение --scale «%s»: нужны до четырёх неотрицательных чисел через "
                   "запятую (подразделения,рабочие места,устройства,компоненты), например "
                   "1000,10,10,0.\n",
                   Parser.value(Scale).toUtf8().constData());
      return 2;
    }
  }
  // Here --engine, --data-source and --database describe the target, while the option's own value
  // describes the source. A source that cannot be understood counts as a wrong option and gives 2.
  if (Parser.isSet(CopyFrom)) {
    TInstallSettings From;
    if (const QString Problem = ParseSource(Parser.value(CopyFrom), From); !Problem.isEmpty()) {
      std::fprintf(stderr, "%s\n", Problem.toUtf8().constData());
      return 2;
    }
    return CopyRegister(From, Settings);
  }
  // This branch works on the register as a whole and does not open the password key, so --key-file
  // plays no part in it.
  if (Parser.isSet(BackUpTo) || Parser.isSet(RestoreFrom)) {
    if (Parser.isSet(BackUpTo) && Parser.isSet(RestoreFrom)) {
      std::fputs("Укажите что-то одно: --backup или --restore.\n", stderr);
      return 2;
    }
    try {
      TConnection Db;
      if (Parser.isSet(BackUpTo)) {
        SetUpRegister(Db, Settings);
        // Opening a missing SQLite file can create an empty one, and the backup would then be a
        // copy of nothing. The check must stay before Db.Open.
        if (Db.BackEnd().FileDataSource() && !QFileInfo::exists(Db.DataSource())) {
          std::fprintf(stderr, "Файл базы данных «%s» не найден.\n",
                       Db.DataSource().toUtf8().constData());
          return 1;
        }
        Db.Open();
        const QString File = Parser.value(BackUpTo);
        // The callback reports progress in pages, flushed so that it shows while the copy is still
        // running.
        Backup::Write(Db, File, [](int Done, int Total) {
          std::printf("Скопировано страниц: %d из %d\n", Done, Total);
          std::fflush(stdout);
        });
        std::printf("Резервная копия записана: %s\n", File.toUtf8().constData());
        return 0;
      }
      // A file left empty is a lost register: the copy takes its place.
      const QFileInfo Current(Settings.DataSource);
      // Only a regular file of zero length is removed. A file with any content is left for
      // Restore, whose result names where the former register was kept.
      if (Current.isFile() && Current.size() == 0) QFile::remove(Settings.DataSource);
      OpenRegister(Db, Settings);
      const QString Kept = Backup::Restore(Db, Parser.value(RestoreFrom));
      Db.Close();
      // The connection is closed and opened anew so that the migration works on the restored file.
      // The backup may come from an earlier schema version, which Migrate then brings up to date.
      OpenRegister(Db, Settings);
      Schema::Migrate(Db);
      std::printf("База данных восстановлена из %s; прежняя сохранена в %s\n",
                  Parser.value(RestoreFrom).toUtf8().constData(), Kept.toUtf8().constData());
      return 0;
    } catch (const Exception& E) {
      std::fprintf(stderr, "%s\n", E.what());
      return 1;
    }
  }
  // Passwords are never stored in the clear: the demo's are sealed with the
  // installation's key, which a server's register must be told of.
  const QString KeyPath = Settings.SecretKeyPath();
  // This is checked before the database is opened, so that a call refused for its options has not
  // created or migrated anything. A run without --demo may go on with no key.
  if (KeyPath.isEmpty() && Parser.isSet(Demo)) {
    std::fputs("Укажите --key-file: пароли демонстрационных карточек запечатываются ключом "
               "паролей установки.\n",
               stderr);
    return 2;
  }
  // The order matters. The tables must exist before SecretKey::Open reads "User" and
  // "SecretCheck", and the key must be in use before the demo cards' passwords can be sealed.
  try {
    TConnection Db;
    OpenRegister(Db, Settings, roCreate);
    Schema::Migrate(Db);
    RegisterServerProcedures();
    if (!KeyPath.isEmpty()) {
      // Permission to create is always given here, but Open makes a key file only while the
      // register holds nothing sealed. A lost key for a register in use therefore ends in a
      // message, not in a new key.
      const SecretKey::TOpened Key = SecretKey::Open(Db, KeyPath, true);
      // A key problem stops the run before any filling or purging, though the database has already
      // been created or migrated by then.
      if (!Key.Problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", Key.Problem.toUtf8().constData());
        return 1;
      }
      // The notice goes to stderr, apart from the results on stdout, and does not change the exit
      // code.
      if (Key.SealedNow > 0)
        std::fprintf(stderr, "Запечатаны пароли, хранившиеся открытыми: %d.\n", Key.SealedNow);
    }
    // These three are independent and run in this order when given together. With none of them the
    // run has only created or migrated the register and opened its key.
    if (Parser.isSet(Demo)) DemoData::Fill(Db);
    if (Parser.isSet(Scale)) DemoData::FillScale(Db, Scaled);
    if (Parser.isSet(Purge))
      std::printf("История изменений: %s\n",
                  History::Purge(Db, Keep).Text(Keep).toUtf8().constData());
  } catch (const Exception& E) {
    // An exception from any step above ends the run with 1; what earlier steps have committed
    // stays in the database.
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  return 0;
}
