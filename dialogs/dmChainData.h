#pragma once

#include <QObject>
#include <QString>

class TDataSet;

/// What an object hangs on: given a component, model, kind, device or
/// workplace, the module asks the database for the chain of keys above it and
/// keeps them as properties. A missing object or a Null reads as 0 (an empty
/// text for the class); properties a chain does not name keep their values.
class TdmChain : public QObject {
  Q_OBJECT
public:
  explicit TdmChain(QObject* AOwner = nullptr);
  ~TdmChain() override;

  int Component() const { return FComponent; }
  void SetComponent(int Value);
  int Model() const { return FModel; }
  void SetModel(int Value);
  int Kind() const { return FKind; }
  void SetKind(int Value);
  const QString& KindType() const { return FKindType; }
  void SetKindType(const QString& Value) { FKindType = Value; }
  int Producer() const { return FProducer; }
  void SetProducer(int Value) { FProducer = Value; }
  int ProducerTM() const { return FProducerTM; }
  void SetProducerTM(int Value) { FProducerTM = Value; }
  int Document() const { return FDocument; }
  void SetDocument(int Value) { FDocument = Value; }
  int DocumentPosition() const { return FDocumentPosition; }
  void SetDocumentPosition(int Value) { FDocumentPosition = Value; }
  int Department() const { return FDepartment; }
  void SetDepartment(int Value) { FDepartment = Value; }
  int Workplace() const { return FWorkplace; }
  void SetWorkplace(int Value);
  int Device() const { return FDevice; }
  void SetDevice(int Value);

  TDataSet *taComponent, *taModel, *taKind, *taDevice, *taWorkplace;

private:
  int FComponent = 0, FModel = 0, FKind = 0, FProducer = 0, FProducerTM = 0, FDocument = 0,
      FDocumentPosition = 0, FDepartment = 0, FWorkplace = 0, FDevice = 0;
  QString FKindType;
};

/// The module the program created at start (nullptr before).
extern TdmChain* dmChain;
