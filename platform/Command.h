#pragma once

#include "DataSet.h"

#include <QObject>

/// A command without rows: SQL text with ":Name" parameters, "EXECUTE Proc
/// :A", or a procedure name.
class TCommand : public QObject {
  Q_OBJECT
public:
  explicit TCommand(QObject* AOwner = nullptr);

  void SetConnection(TConnection* Connection) { FData.SetConnection(Connection); }
  TConnection* Connection() const { return FData.Connection(); }
  void SetCommandType(TCommandType Type) { FData.SetCommandType(Type); }
  void SetCommandText(const QString& Text) { FData.SetCommandText(Text); }
  const QString& CommandText() const { return FData.CommandText(); }
  TParameters& Parameters() { return FData.Parameters(); }

  /// Runs the command; rows it may return are ignored.
  void Execute() { FData.ExecProc(); }

private:
  TDataSet FData;
};
