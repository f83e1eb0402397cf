#pragma once
// The program's window over a fresh register on an engine: the modules of
// the program, the message boxes answered and recorded, and TreeShows for
// what the placement tree shows.
#include "Connection.h"
#include "KovraDialog.h"
#include "RegisterTest.h"
#include "ServerProcs.h"
#include "TestDatabase.h"
#include "TestModule.h"

#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>

class TWindowTest : public ::testing::TestWithParam<TEngine> {
protected:
  void SetUp() override {
    if (GetParam() == engPostgreSQL && !TTestDatabase::PostgresAvailable()) {
      if (qEnvironmentVariable("CI") == u"true") FAIL() << "CI=true but no PostgreSQL server";
      GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
    }
    Database = std::make_unique<TTestDatabase>(GetParam(), &RegisterTemplate());
    RegisterServerProcedures();
    OldHandler = SetMessageHandler([this](const TMessage& M) {
      Messages.append(M);
      return true;
    });
    Settings.ProgramFolder = Folder.path();
    Module = std::make_unique<TTestModule>(Database->Connection(), Settings);
    TConnection::SetDefault(Database->Connection());
  }
  void TearDown() override { SetMessageHandler(OldHandler); }

  /// Whether a tree view of the form shows a node holding the text.
  static bool TreeShows(QWidget* Form, const QString& Text) {
    for (auto* View : Form->findChildren<QTreeView*>()) {
      QAbstractItemModel* M = View->model();
      if (M && !M->match(M->index(0, 0), Qt::DisplayRole, Text, 1,
                         Qt::MatchRecursive | Qt::MatchContains)
                    .isEmpty())
        return true;
    }
    return false;
  }

  QTemporaryDir Folder;
  std::unique_ptr<TTestDatabase> Database;
  std::unique_ptr<TTestModule> Module;
  TInstallSettings Settings;
  TMessageHandler OldHandler;
  QList<TMessage> Messages;
};
