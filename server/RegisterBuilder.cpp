/*
 * Adds single rows and hands back the key that RETURNING yields, so no second query is needed. The
 * typed helpers choose table, key and columns and pass them to Insert; Component writes its own
 * statement, since it takes one value from the Model row. Keys returned are the arguments of later
 * calls, so rows go in parents first: a department, its workplace, then a device there.
 */
#include "RegisterBuilder.h"

#include "Connection.h"

#include <QSqlQuery>

int TRegisterBuilder::Insert(const char* Table, const char* Key, const QStringList& Columns,
                             const QVariantList& Values) {
  const TBackEnd& D = FDb.BackEnd();
  QStringList Names, Marks;
  for (const QString& C : Columns) {
    Names.append(D.QuoteName(C));
    Marks.append(QStringLiteral("?"));
  }
  // Names go into the text quoted while values are bound by position, so Columns and Values must
  // match in length and order.
  QSqlQuery Q =
      FDb.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                      .arg(D.QuoteName(QLatin1String(Table)), Names.join(QStringLiteral(", ")),
                           Marks.join(QStringLiteral(", ")), D.QuoteName(QLatin1String(Key))),
                  Values);
  Q.next();
  return Q.value(0).toInt();
}

int TRegisterBuilder::Kind(const QString& Name, const char* Type, const QVariant& Short) {
  return Insert("Kind", "IdKind", {"KindType", "KindName", "ShortName"},
                {QString::fromLatin1(Type), Name, Short});
}

int TRegisterBuilder::Department(const QString& Name, const QVariant& Higher) {
  return Insert("Department", "IdDepartment", {"DprtName", "DprtIdHigher"}, {Name, Higher});
}

int TRegisterBuilder::Workplace(int Department, const QString& Name) {
  return Insert("Workplace", "IdWorkplace", {"WrkpIdDepartment", "WrkpName"}, {Department, Name});
}

int TRegisterBuilder::Device(int Workplace, int Kind, const QString& Name) {
  return Insert("DeviceUnit", "IdDevice", {"DevcIdWorkplace", "DevcIdKind", "DevcName"},
                {Workplace, Kind, Name});
}

int TRegisterBuilder::Model(int Kind, const QString& Name, const QVariant& Producer) {
  return Insert("Model", "IdModel", {"ModlKind", "ModlName", "ModlNumber", "ModlIdProducer"},
                {Kind, Name, Name, Producer});
}

int TRegisterBuilder::Component(int Device, int Model) {
  // The kind is read from the model's own row, so the two cannot disagree. An unknown model
  // selects nothing: no row is added and 0 comes back.
  QSqlQuery Q = FDb.Execute(QStringLiteral(R"(
      INSERT INTO "CompleteSet" ("CmplIdDevice", "ModelKind", "CmplIdModel")
      SELECT ?, "ModlKind", "IdModel" FROM "Model" WHERE "IdModel" = ?
      RETURNING "IdComponent")"),
                            {Device, Model});
  Q.next();
  return Q.value(0).toInt();
}
