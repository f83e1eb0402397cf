#pragma once

#include "IcmpClient.h"
#include "PropStorage.h"

#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TDataSet;

/// The availability check: one echo request to every device with a network
/// name, its answer kept in the device's OnLine. The requests go out at once
/// and are answered in any order; the memo, the stored values, the progress
/// bar and the log take the answers in the computers' name order, as if they
/// had been asked one after another, and the window stays responsive. The
/// bar shows "N из M"; a run can be stopped; it ends with a summary.
class TComputerPingDG : public QDialog {
  Q_OBJECT
public:
  TComputerPingDG();
  ~TComputerPingDG() override;

  static int Run();
  static TComputerPingDG* Instance();

  /// Where the requests go: the system's ICMP socket; tests give their own.
  static std::function<TIcmpSocket()> SocketFactory;
  /// The log's folder: the program's own; tests give their own.
  static QString LogFolder;
  /// "SC[YYYY.MM.DD HH=NN].log" in the log's folder.
  static QString LogFileName(const QDateTime& When);

  bool Running() const { return FClient != nullptr; }

  QPushButton *btRun, *btExit;
  QProgressBar* pbPing;
  QCheckBox* cbLog;
  QPlainTextEdit* mmLog;
  TDataSet* taComputer;

Q_SIGNALS:
  /// A run has ended (with its log written when asked).
  void Finished();

protected:
  void showEvent(QShowEvent* Event) override;
  void done(int Result) override;

private:
  void Start();
  void Answer(int Index, TPingStatus Status);
  void Advance();
  void Record(int Index, TPingStatus Status);
  void Finish();
  void Cancel();
  void Stop();
  void Idle();
  void AddLine(const QString& Text);
  void CompleteLogLine(const QString& Text);

  TPropStorage stEdit{QStringLiteral("Computer.Ping")};
  std::unique_ptr<TIcmpClient> FClient;
  std::thread FWorker;
  QStringList FHosts;
  std::vector<int> FAnswers; // a TPingStatus, or -1 while unanswered
  int FNext = 0;             // the first computer not yet recorded
  bool FHeadShown = false;   // its name is the memo's last line
  int FRun = 0;              // the answers' run
  int FAnswered = 0, FSilent = 0, FUnknown = 0;
};
