#pragma once

#include "KovraModule.h"

#include <QObject>
#include <memory>

class QThread;
class TConnection;

/// The main data module: the program's one connection to the database and
/// the installation's settings. Creating it opens the connection and brings
/// the database's schema up to date.
class TdmKovra : public QObject, public TKovraModule {
  Q_OBJECT
public:
  /// Opens the connection. When that fails: the box "Сервер данных
  /// недоступен.", the driver's message in the application log, and the end
  /// of every running "Vantorix" of this user, this one included.
  TdmKovra(const TInstallSettings& Settings, bool FillDemo, QObject* AOwner = nullptr);
  ~TdmKovra() override;

  /// Whether the connection is open (start-up goes on without one when the log cannot be written).
  bool Connected() const;

private:
  void Failed(const QString& Shown, const QString& Logged);
  void StartUpkeep(const TInstallSettings& Settings);

  std::unique_ptr<TConnection> FOwnConnection;
  std::unique_ptr<QThread> FUpkeep;
};
