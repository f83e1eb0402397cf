// vxdb: creates or migrates a database, fills it with demo or benchmark data,
// purges the history of changes past its keeping, and backs up and restores
// the embedded register.
#include "Backup.h"
#include "Connection.h"
#include "DemoData.h"
#include "Exceptions.h"
#include "History.h"
#include "Register.h"
#include "Schema.h"
#include "SecretKey.h"
#include "ServerProcs.h"
#include "TimeZone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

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
  Parser.addOptions(
      {Engine, Source, Database, Demo, Scale, KeyFile, Purge, KeepDays, BackUpTo, RestoreFrom});
  // Wrong options end with 2 (the README's promise), not QCommandLineParser's 1.
  if (!Parser.parse(App.arguments())) {
    std::fprintf(stderr, "%s\n", Parser.errorText().toUtf8().constData());
    return 2;
  }
  if (Parser.isSet(Help)) Parser.showHelp(0);
  if (!Parser.isSet(Source)) {
    std::fputs("Укажите --data-source.\n", stderr);
    return 2;
  }
  TInstallSettings Settings;
  Settings.DataSource = Parser.value(Source);
  Settings.DatabaseName = Parser.value(Database);
  Settings.SecretKeyFile = Parser.value(KeyFile).trimmed();
  if (!TBackEnd::ParseEngine(Parser.value(Engine), Settings.Engine)) {
    std::fprintf(stderr, "Неизвестный сервер базы данных «%s»: укажите sqlite или postgres.\n",
                 Parser.value(Engine).toUtf8().constData());
    return 2;
  }
  bool KeepOk = false;
  const int Keep = Parser.value(KeepDays).trimmed().toInt(&KeepOk);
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
    int* const Targets[] = {&Scaled.Departments, &Scaled.Workplaces, &Scaled.Devices,
                            &Scaled.Components};
    const int Defaults[] = {1000, 10, 10, 0};
    bool Ok = Parts.size() <= 4;
    for (int I = 0; I < 4 && Ok; ++I) {
      *Targets[I] = Defaults[I];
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
  if (Parser.isSet(BackUpTo) || Parser.isSet(RestoreFrom)) {
    if (Parser.isSet(BackUpTo) && Parser.isSet(RestoreFrom)) {
      std::fputs("Укажите что-то одно: --backup или --restore.\n", stderr);
      return 2;
    }
    try {
      TConnection Db;
      if (Parser.isSet(BackUpTo)) {
        SetUpRegister(Db, Settings);
        if (Db.BackEnd().FileDataSource() && !QFileInfo::exists(Db.DataSource())) {
          std::fprintf(stderr, "Файл базы данных «%s» не найден.\n",
                       Db.DataSource().toUtf8().constData());
          return 1;
        }
        Db.Open();
        const QString File = Parser.value(BackUpTo);
        Backup::Write(Db, File, [](int Done, int Total) {
          std::printf("Скопировано страниц: %d из %d\n", Done, Total);
          std::fflush(stdout);
        });
        std::printf("Резервная копия записана: %s\n", File.toUtf8().constData());
        return 0;
      }
      // A file left empty is a lost register: the copy takes its place.
      const QFileInfo Current(Settings.DataSource);
      if (Current.isFile() && Current.size() == 0) QFile::remove(Settings.DataSource);
      OpenRegister(Db, Settings);
      const QString Kept = Backup::Restore(Db, Parser.value(RestoreFrom));
      Db.Close();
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
  if (KeyPath.isEmpty() && Parser.isSet(Demo)) {
    std::fputs("Укажите --key-file: пароли демонстрационных карточек запечатываются ключом "
               "паролей установки.\n",
               stderr);
    return 2;
  }
  try {
    TConnection Db;
    OpenRegister(Db, Settings, roCreate);
    Schema::Migrate(Db);
    RegisterServerProcedures();
    if (!KeyPath.isEmpty()) {
      const SecretKey::TOpened Key = SecretKey::Open(Db, KeyPath, true);
      if (!Key.Problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", Key.Problem.toUtf8().constData());
        return 1;
      }
      if (Key.SealedNow > 0)
        std::fprintf(stderr, "Запечатаны пароли, хранившиеся открытыми: %d.\n", Key.SealedNow);
    }
    if (Parser.isSet(Demo)) DemoData::Fill(Db);
    if (Parser.isSet(Scale)) DemoData::FillScale(Db, Scaled);
    if (Parser.isSet(Purge))
      std::printf("История изменений: %s\n",
                  History::Purge(Db, Keep).Text(Keep).toUtf8().constData());
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  return 0;
}
