// A large, regular register for benchmarks: N departments, each with W
// workplaces, each with D devices, each with C components. Rows go in by
// batches of literal values, with their order values given, so that filling a
// hundred thousand devices takes seconds on both engines.
#include "DemoData.h"

#include "Connection.h"
#include "Exceptions.h"
#include "Transaction.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

namespace {

const int Batch = 500;

/// Runs "INSERT ... VALUES" for the rows in batches, each batch its own
/// transaction: the triggers keep counts on a few rows (the kinds'), and on
/// PostgreSQL every version of such a row made in one transaction stays for
/// every later read in it to step over, so a hundred thousand inserts in one
/// transaction would cost time growing with their square.
void InsertRows(TConnection& Db, const QString& Head, const QStringList& Rows) {
  for (qsizetype I = 0; I < Rows.size(); I += Batch) {
    TTransaction T(Db);
    Db.Execute(Head + Rows.mid(I, Batch).join(QLatin1Char(',')));
    T.Commit();
  }
}

/// Key of each row by its (unique) name.
QHash<QString, int> Keys(TConnection& Db, const QString& Sql) {
  QHash<QString, int> R;
  QSqlQuery Q = Db.Execute(Sql);
  while (Q.next())
    R.insert(Q.value(1).toString(), Q.value(0).toInt());
  return R;
}

QString Number(int Value, int Width) {
  return QStringLiteral("%1").arg(Value, Width, 10, QLatin1Char('0'));
}

} // namespace

void DemoData::FillScale(TConnection& Db, const TScale& Scale) {
  if (!IsEmpty(Db))
    throw EDatabaseError(
        QStringLiteral("Данные для замеров заносятся только в пустую базу данных."));
  Db.Execute(QStringLiteral(
      R"(INSERT INTO "Kind" ("KindType", "KindName", "ShortName", "KindOrder")
          VALUES ('D', 'Системный блок', 'ПК', 1))"));
  const int DeviceKind = Keys(Db, QStringLiteral(R"(SELECT "IdKind", "KindName" FROM "Kind")"))
                             .value(QStringLiteral("Системный блок"));
  Db.Execute(QStringLiteral(
      R"(INSERT INTO "Kind" ("KindType", "KindName", "ShortName", "KindOrder")
          VALUES ('H', 'Оперативная память', 'ОЗУ', 1))"));
  const int PartKind = Keys(Db, QStringLiteral(R"(SELECT "IdKind", "KindName" FROM "Kind")"))
                           .value(QStringLiteral("Оперативная память"));
  Db.Execute(QStringLiteral(
                 R"(INSERT INTO "Model" ("ModlKind", "ModlWeight", "ModlNumber", "ModlName",
              "ModlNameOnly", "ModlParametersValue") VALUES (%1, 1, 'DDR4-8', 'DDR4-8', %2, '8 ГБ'))")
                 .arg(PartKind)
                 .arg(Db.BackEnd().BooleanLiteral(true)));
  const int PartModel = Keys(Db, QStringLiteral(R"(SELECT "IdModel", "ModlName" FROM "Model")"))
                            .value(QStringLiteral("DDR4-8"));

  QStringList Rows;
  for (int D = 1; D <= Scale.Departments; ++D)
    Rows.append(QStringLiteral("('Подразделение %1', %2)").arg(Number(D, 4)).arg(D));
  InsertRows(Db, QStringLiteral(R"(INSERT INTO "Department" ("DprtName", "DprtOrder") VALUES )"),
             Rows);
  const QHash<QString, int> Departments =
      Keys(Db, QStringLiteral(R"(SELECT "IdDepartment", "DprtName" FROM "Department")"));

  Rows.clear();
  for (int D = 1; D <= Scale.Departments; ++D) {
    const int Dep = Departments.value(QStringLiteral("Подразделение %1").arg(Number(D, 4)));
    for (int W = 1; W <= Scale.Workplaces; ++W)
      Rows.append(QStringLiteral("(%1, 'Рабочее место %2-%3', %4, '%5')")
                      .arg(Dep)
                      .arg(Number(D, 4), Number(W, 2))
                      .arg(W)
                      .arg(Number(D * 100 + W, 6)));
  }
  InsertRows(Db,
             QStringLiteral(
                 R"(INSERT INTO "Workplace" ("WrkpIdDepartment", "WrkpName", "WrkpOrder",
                     "Phone") VALUES )"),
             Rows);
  const QHash<QString, int> Workplaces =
      Keys(Db, QStringLiteral(R"(SELECT "IdWorkplace", "WrkpName" FROM "Workplace")"));

  Rows.clear();
  for (int D = 1; D <= Scale.Departments; ++D)
    for (int W = 1; W <= Scale.Workplaces; ++W) {
      const int Place =
          Workplaces.value(QStringLiteral("Рабочее место %1-%2").arg(Number(D, 4), Number(W, 2)));
      for (int V = 1; V <= Scale.Devices; ++V) {
        // The first device of a workplace is its computer: answered, did
        // not, or never checked, in turn.
        const bool Computer = Scale.Summary && V == 1;
        const QString Net =
            Computer ? QStringLiteral("'PC-%1-%2', %3")
                           .arg(Number(D, 4), Number(W, 2),
                                (D + W) % 3 == 2 ? QStringLiteral("NULL")
                                                 : Db.BackEnd().BooleanLiteral((D + W) % 3 == 0))
                     : QStringLiteral("NULL, NULL");
        Rows.append(QStringLiteral("(%1, %2, 'Устройство %3-%4-%5', %6)")
                        .arg(Place)
                        .arg(DeviceKind)
                        .arg(Number(D, 4), Number(W, 2), Number(V, 2), Net));
      }
    }
  InsertRows(
      Db, QStringLiteral(R"(INSERT INTO "DeviceUnit" ("DevcIdWorkplace", "DevcIdKind", "DevcName",
                 "Domain", "OnLine") VALUES )"),
      Rows);

  if (Scale.Components > 0) {
    Rows.clear();
    QSqlQuery Q =
        Db.Execute(QStringLiteral(R"(SELECT "IdDevice" FROM "DeviceUnit" ORDER BY "IdDevice")"));
    QList<int> Devices;
    while (Q.next())
      Devices.append(Q.value(0).toInt());
    const QDate Today = QDate::currentDate();
    auto Day = [](const QDate& D) {
      return QStringLiteral("'%1'").arg(D.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    };
    for (int Device : std::as_const(Devices))
      for (int C = 1; C <= Scale.Components; ++C) {
        const int N = int(Rows.size()) + 1;
        // Made over eight years; sold over the last three, with warranties
        // of one, two or three years.
        const QString Dates = Scale.Summary ? QStringLiteral("%1, %2, %3")
                                                  .arg(Day(QDate(2017 + N % 8, 1 + N % 12, 1)))
                                                  .arg(12 * (1 + N % 3))
                                                  .arg(Day(Today.addDays(-(N % 1095))))
                                            : QStringLiteral("NULL, NULL, NULL");
        // The IT number is Cyrillic and unique: what the search is measured on.
        Rows.append(QStringLiteral("(%1, %2, %3, 'SN-%4-%5', 'Инв%6', %7)")
                        .arg(Device)
                        .arg(PartKind)
                        .arg(PartModel)
                        .arg(Device)
                        .arg(C)
                        .arg(Number(N, 7), Dates));
      }
    InsertRows(Db,
               QStringLiteral(
                   R"(INSERT INTO "CompleteSet" ("CmplIdDevice", "ModelKind", "CmplIdModel",
                       "NumberManufact", "CmplNumber", "DateManufact", "Warranty", "DateSeller")
                       VALUES )"),
               Rows);
    if (Scale.Summary) {
      // Toner at every fiftieth device, put in 380 and 190 days ago.
      Db.Execute(
          QStringLiteral(R"(INSERT INTO "Kind" ("KindType", "KindName", "ShortName", "KindOrder")
          VALUES ('M', 'Картридж', 'Картр.', 1))"));
      const int TonerKind = Keys(Db, QStringLiteral(R"(SELECT "IdKind", "KindName" FROM "Kind")"))
                                .value(QStringLiteral("Картридж"));
      Db.Execute(QStringLiteral(R"(INSERT INTO "Model" ("ModlKind", "ModlWeight", "ModlNumber",
          "ModlName", "ModlNameOnly") VALUES (%1, 1, 'CF259A', 'CF259A', %2))")
                     .arg(TonerKind)
                     .arg(Db.BackEnd().BooleanLiteral(true)));
      const int TonerModel =
          Keys(Db, QStringLiteral(R"(SELECT "IdModel", "ModlName" FROM "Model")"))
              .value(QStringLiteral("CF259A"));
      Rows.clear();
      for (qsizetype I = 0; I < Devices.size(); I += 50)
        for (int Days : {380, 190})
          Rows.append(QStringLiteral("(%1, %2, %3, %4)")
                          .arg(Devices[I])
                          .arg(TonerKind)
                          .arg(TonerModel)
                          .arg(Day(Today.addDays(-Days - int(I / 50) % 60))));
      InsertRows(Db, QStringLiteral(R"(INSERT INTO "CompleteSet" ("CmplIdDevice", "ModelKind",
                     "CmplIdModel", "CmplDateSet") VALUES )"),
                 Rows);
    }
  }
  Db.BackEnd().AfterBulkLoad(Db);
}
