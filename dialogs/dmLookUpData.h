#pragma once

#include <QObject>

/// The lookup module: the shared pick lists behind the editors' lookup boxes.
class TdmLookUp : public QObject {
  Q_OBJECT
public:
  explicit TdmLookUp(QObject* AOwner = nullptr);
  ~TdmLookUp() override;
};

/// The module the program created at start (nullptr before).
extern TdmLookUp* dmLookUp;
