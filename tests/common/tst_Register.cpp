// How every program completes the installation's settings before it opens
// the register: the embedded register by default, a server never guessed.
#include "Register.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(Register, SettingsAreCompletedTheSameWayForEveryProgram) {
  struct TCase {
    TEngine Engine;
    QString DataSource;
    QString Expected; // the data source after; empty: refused
  };
  const QString Embedded = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/Quillon Studio/Vantorix/Vantorix.db");
  const TCase Cases[] = {
      {engSQLite, QString(), Embedded},
      {engSQLite, QStringLiteral("/srv/register.db"), QStringLiteral("/srv/register.db")},
      {engPostgreSQL, QStringLiteral("db1:5432"), QStringLiteral("db1:5432")},
      {engPostgreSQL, QString(), QString()},
  };
  for (const TCase& C : Cases) {
    TInstallSettings S;
    S.Engine = C.Engine;
    S.DataSource = C.DataSource;
    S.FileName = QStringLiteral("/opt/vantorix/Vantorix.ini");
    const QString Why = CompleteRegisterSettings(S);
    if (C.Expected.isEmpty()) {
      EXPECT_TRUE(Why.contains(QStringLiteral("Не указан сервер PostgreSQL"))) << Why.toStdString();
      EXPECT_TRUE(Why.contains(S.FileName)) << "the file to mend is named";
      EXPECT_TRUE(S.DataSource.isEmpty()) << "no server is guessed";
    } else {
      EXPECT_TRUE(Why.isEmpty()) << Why.toStdString();
      EXPECT_EQ(S.DataSource, C.Expected);
    }
  }
}
