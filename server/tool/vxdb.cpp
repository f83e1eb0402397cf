// vxdb: creates or migrates a database and fills it with demo or benchmark data.
#include "Connection.h"
#include "DemoData.h"
#include "Exceptions.h"
#include "Schema.h"
#include "ServerProcs.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vxdb"));
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      QStringLiteral("Создаёт или обновляет базу данных Vantorix и заполняет её данными."));
  Parser.addHelpOption();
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
  Parser.addOptions({Engine, Source, Database, Demo, Scale});
  Parser.process(App);
  if (!Parser.isSet(Source)) {
    std::fputs("Укажите --data-source.\n", stderr);
    return 2;
  }
  try {
    TConnection Db;
    Db.SetEngine(Parser.value(Engine) == u"postgres" ? engPostgreSQL : engSQLite);
    Db.SetDataSource(Parser.value(Source));
    Db.SetDatabaseName(Parser.value(Database));
    Db.Open();
    Schema::Migrate(Db);
    RegisterServerProcedures();
    if (Parser.isSet(Demo)) DemoData::Fill(Db);
    if (Parser.isSet(Scale)) {
      const QStringList Parts = Parser.value(Scale).split(QLatin1Char(','));
      DemoData::TScale S;
      S.Departments = Parts.value(0, QStringLiteral("1000")).toInt();
      S.Workplaces = Parts.value(1, QStringLiteral("10")).toInt();
      S.Devices = Parts.value(2, QStringLiteral("10")).toInt();
      S.Components = Parts.value(3, QStringLiteral("0")).toInt();
      DemoData::FillScale(Db, S);
    }
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
  return 0;
}
