// The uploader's store as the administrator runs it, in a process of its own
// so that a test can read that process's peak memory: the window of `load`
// on the database named by the arguments, its program, notes and key boxes
// filled and its "Записать" pressed. Ends with 0 when the row was stored.
//   vx_store_probe ENGINE DATA-SOURCE DATABASE PROGRAM NOTES KEY
#include "Connection.h"
#include "LoadMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("VANTORIX_AUTOANSWER", "1");
  QApplication App(argc, argv);
  const QStringList A = App.arguments();
  if (A.size() != 7) return 2;
  TConnection Db;
  Db.SetEngine(A[1] == u"postgres" ? engPostgreSQL : engSQLite);
  Db.SetDataSource(A[2]);
  if (!A[3].isEmpty()) Db.SetDatabaseName(A[3]);
  Db.Open();
  TLoadFM Window(&Db);
  Window.edKey->setText(A[6]);
  Window.cbProgramm->setEditText(A[4]);
  Window.cbChange->setEditText(A[5]);
  Window.btSaveProgramm->click();
  QSqlQuery Q = Db.Execute(QStringLiteral(R"(SELECT COUNT(*) FROM "VXProgramm" WHERE "Signature" IS NOT NULL)"));
  return Q.next() && Q.value(0).toInt() == 1 ? 0 : 1;
}
