#pragma once

#include <QObject>

/// The chain navigation module: what a component, model, kind, device or
/// workplace hangs on, asked of the database and kept as properties.
class TdmChain : public QObject {
  Q_OBJECT
public:
  explicit TdmChain(QObject* AOwner = nullptr);
  ~TdmChain() override;
};

/// The module the program created at start (nullptr before).
extern TdmChain* dmChain;
