#pragma once

#include "Connection.h"
#include "DataSet.h"
#include "TestDatabase.h"

#include <memory>

/// A small table of every field type, with four rows, for the data-access tests:
/// ID identity, Name varchar(30) not null, Code char(1), Qty smallint,
/// Count integer, Flag boolean, Made date, Seen timestamp, Price numeric,
/// Note text, Data binary.
void CreateItemTable(TConnection* Db);

/// A data set on the connection with a text command.
std::unique_ptr<TDataSet> MakeQuery(TConnection* Db, const QString& Sql);

/// Fixture: an engine's fresh database holding the item table.
class TItemTest : public TEngineTest {
protected:
  void SetUp() override;
};
