/*
 * Checks which devices answer on the network and stores the result with each of them. Start loads
 * the names and hands them to a worker thread; PostTo brings each answer to Answer, which parks it
 * in FAnswers. Advance records the parked answers strictly in row order through Record and calls
 * Finish after the last. A run ends through Stop, and FRun tells the answers of the present run
 * from those of an earlier one.
 */
#include "dgComputerPing.h"

#include "DataSet.h"
#include "DialogRegistry.h"
#include "Exceptions.h"
#include "Field.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "PostTo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

std::function<TIcmpSocket()> TComputerPingDG::SocketFactory = &TIcmpClient::OpenSocket;
QString TComputerPingDG::LogFolder;

TComputerPingDG::TComputerPingDG()
    : btRun(new QPushButton(QStringLiteral("Начать"), this)),
      btExit(new QPushButton(QStringLiteral("Выход"), this)), pbPing(new QProgressBar(this)),
      cbLog(new QCheckBox(QStringLiteral("Записать результат в журнал"), this)),
      mmLog(new QPlainTextEdit(this)), taComputer(new TDataSet(this)) {
  setObjectName(QStringLiteral("ComputerPingDG"));
  setWindowTitle(QStringLiteral("Проверка наличия компьютеров в сети"));
  setFixedSize(432, 531);
  btRun->setObjectName(QStringLiteral("btRun"));
  btExit->setObjectName(QStringLiteral("btExit"));
  btRun->setAutoDefault(false);
  btExit->setAutoDefault(false);
  pbPing->setObjectName(QStringLiteral("pbPing"));
  pbPing->setTextVisible(true);
  pbPing->setFormat(QStringLiteral("%v из %m"));
  pbPing->setValue(0);
  cbLog->setObjectName(QStringLiteral("cbLog"));
  mmLog->setObjectName(QStringLiteral("mmLog"));
  mmLog->setReadOnly(true);
  mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmLog->setPlainText(QStringLiteral("..."));

  taComputer->setObjectName(QStringLiteral("taComputer"));
  // Only devices with a name are read. The row order fixed here is also the order of FHosts and
  // FAnswers: index 0 there is record 1 here.
  taComputer->SetCommandText(QStringLiteral(
      R"(select "IdDevice", "Domain", "OnLine", "PreventionNeed" from "DeviceUnit" where ( not "Domain" is null ) order by "Domain")"));
  taComputer->AddField(QStringLiteral("IdDevice"), ftInteger)->SetReadOnly(true);
  taComputer->AddField(QStringLiteral("Domain"), ftString, 50);
  taComputer->AddField(QStringLiteral("OnLine"), ftBoolean);
  taComputer->AddField(QStringLiteral("PreventionNeed"), ftBoolean);
  taComputer->SetUpdateTable(QStringLiteral("DeviceUnit"), QStringLiteral("IdDevice"));

  auto* L = new QGridLayout(this);
  L->addWidget(btRun, 0, 0);
  L->addWidget(pbPing, 0, 1);
  L->addWidget(btExit, 0, 2);
  L->addWidget(cbLog, 1, 0, 1, 3);
  L->addWidget(mmLog, 2, 0, 1, 3);
  L->setColumnStretch(1, 1);

  stEdit.Add(
      QStringLiteral("Left"), [this] { return x(); },
      [this](const QVariant& V) { move(V.toInt(), y()); });
  stEdit.Add(
      QStringLiteral("Top"), [this] { return y(); },
      [this](const QVariant& V) { move(x(), V.toInt()); });
  stEdit.Add(
      QStringLiteral("cbLog.Checked"), [this] { return cbLog->isChecked(); },
      [this](const QVariant& V) { cbLog->setChecked(V.toBool()); });

  // "Начать" starts a run; during one the same button stops it.
  connect(btRun, &QPushButton::clicked, this, [this] {
    Guard([&] {
      if (Running())
        Cancel();
      else
        Start();
    });
  });
  connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

TComputerPingDG::~TComputerPingDG() {
  // Destroying a std::thread that is still joinable terminates the program, so a run in progress
  // is ended and joined before the members go.
  Stop();
}

TComputerPingDG* TComputerPingDG::Instance() {
  return SingleDialog<TComputerPingDG>();
}

int TComputerPingDG::Run() {
  return Instance()->exec();
}

// The time is given to the minute, 14:07 as "14=07", since a Windows file name cannot hold a
// colon. Two logs of one minute share a name, and Finish truncates, so the later replaces the
// earlier.
QString TComputerPingDG::LogFileName(const QDateTime& When) {
  const QString Folder =
      LogFolder.isEmpty() ? QCoreApplication::applicationDirPath() : LogFolder;
  return QDir(Folder).filePath(QStringLiteral("SC[") +
                               When.toString(QStringLiteral("yyyy.MM.dd HH=mm")) +
                               QStringLiteral("].log"));
}

void TComputerPingDG::showEvent(QShowEvent* Event) {
  stEdit.Restore();
  QDialog::showEvent(Event);
}

// A run goes on behind a closed window: its results are still recorded.
void TComputerPingDG::done(int Result) {
  stEdit.Save();
  QDialog::done(Result);
}

void TComputerPingDG::AddLine(const QString& Text) {
  mmLog->appendPlainText(Text);
}

void TComputerPingDG::CompleteLogLine(const QString& Text) {
  // The cursor edits the document directly, which the memo's read-only state does not prevent. The
  // last block must still be the bare name: "PC1" with "отвечает" becomes "PC1: отвечает."
  QTextCursor C(mmLog->document()->lastBlock());
  const QString Line = C.block().text() + QStringLiteral(": ") + Text + QLatin1Char('.');
  C.movePosition(QTextCursor::StartOfBlock);
  C.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  C.insertText(Line);
}

void TComputerPingDG::Start() {
  btRun->setText(QStringLiteral("Остановить"));
  btExit->setEnabled(false);
  FAnswered = FSilent = FUnknown = 0;
  taComputer->Open();
  const int Count = taComputer->RecordCount();
  pbPing->setValue(0);
  mmLog->clear();
  AddLine(QStringLiteral("Всего устройств: %1.").arg(Count));
  pbPing->setMaximum(std::max(Count, 1)); // a maximum of 0 makes the bar a busy sign
  FHosts.clear();
  for (int I = 0; I < Count; ++I)
    FHosts << taComputer->RowValue(I, taComputer->FieldByName(QStringLiteral("Domain"))->Index())
                  .toString();
  FAnswers.assign(size_t(Count), -1);
  FNext = 0;
  FHeadShown = false;
  if (Count == 0) return Finish();
  TIcmpSocket Socket = SocketFactory();
  if (!Socket.Valid()) {
    // Nothing was asked: the computers keep what the last check found.
    AddLine(Socket.Error);
    return Finish();
  }
  FClient = std::make_unique<TIcmpClient>(std::move(Socket));
  Advance(); // the first name shows while its answer is awaited
  // The worker gets its own copy of the names and a bare pointer to the client, which Stop keeps
  // alive until the thread is joined. Widgets belong to the dialog's thread, so the callback only
  // posts. Run is fixed at the start: if it is 4 and Stop has since raised FRun to 5, a late
  // answer is dropped.
  FWorker = std::thread([this, Client = FClient.get(), Hosts = FHosts, Run = ++FRun] {
    Client->PingAll(Hosts, [this, Run](int Index, TPingStatus Status) {
      PostTo(this, [this, Run, Index, Status] {
        if (Run == FRun) Answer(Index, Status);
      });
    });
  });
}

void TComputerPingDG::Answer(int Index, TPingStatus Status) {
  if (!FClient) return; // the run already ended
  FAnswers[size_t(Index)] = int(Status);
  try {
    Advance();
  } catch (const std::exception& E) {
    // A database error ends the run; what is recorded stays.
    Stop();
    taComputer->Close();
    Idle();
    ShowException(E);
  }
}

// Records the answers in name order, as far as they have come.
void TComputerPingDG::Advance() {
  // Say three names are asked and the answer for index 2 comes first: FNext stays 0 and nothing is
  // recorded. When 0 answers, it is recorded and name 1 is shown as waiting; when 1 answers, both
  // 1 and 2 are recorded and Finish is called.
  while (FNext < int(FAnswers.size()) && FAnswers[size_t(FNext)] >= 0) {
    if (!FHeadShown) AddLine(FHosts[FNext]);
    Record(FNext, TPingStatus(FAnswers[size_t(FNext)]));
    ++FNext;
    FHeadShown = false;
    pbPing->setValue(FNext);
  }
  if (FNext < int(FAnswers.size())) {
    if (!FHeadShown) AddLine(FHosts[FNext]);
    FHeadShown = true;
    return;
  }
  Finish();
}

void TComputerPingDG::Record(int Index, TPingStatus Status) {
  taComputer->SetRecNo(Index + 1);
  TField* OnLine = taComputer->FieldByName(QStringLiteral("OnLine"));
  if (Status != TPingStatus::NotHost) {
    try {
      taComputer->Edit();
      OnLine->SetAsBoolean(Status == TPingStatus::EchoReply);
      taComputer->Post();
      // Counted only after Post has succeeded, so a computer whose write fails is counted once,
      // below, as unknown. A failure of that second write is not caught here and ends the run in
      // Answer.
      ++(OnLine->AsBoolean() ? FAnswered : FSilent);
      CompleteLogLine(OnLine->AsBoolean() ? QStringLiteral("отвечает")
                                          : QStringLiteral("не отвечает"));
      return;
    } catch (const std::exception&) {
      taComputer->Cancel(); // recorded below as not found
    }
  }
  taComputer->Edit();
  OnLine->SetAsBoolean(false);
  taComputer->Post();
  ++FUnknown;
  CompleteLogLine(QStringLiteral("имя не найдено"));
}

// The user stopped the run: what has come is recorded, the rest keeps what
// the last check found.
void TComputerPingDG::Cancel() {
  // FNext counts what is recorded, not what has arrived. With 5 names, FNext at 2 and an answer
  // parked for index 3, the memo says 2 of 5 and the parked answer is not stored.
  const int Done = FNext, All = int(FAnswers.size());
  Stop();
  if (FHeadShown) CompleteLogLine(QStringLiteral("не проверен"));
  FHeadShown = false;
  AddLine(QStringLiteral("Проверка остановлена: проверено %1 из %2.").arg(Done).arg(All));
  Finish();
}

void TComputerPingDG::Idle() {
  btRun->setText(QStringLiteral("Начать"));
  btRun->setEnabled(true);
  btExit->setEnabled(true);
}

void TComputerPingDG::Finish() {
  Stop();
  taComputer->Close();
  if (FAnswered + FSilent + FUnknown > 0)
    AddLine(QStringLiteral("Отвечают: %1, не отвечают: %2, имя не найдено: %3.")
                .arg(FAnswered)
                .arg(FSilent)
                .arg(FUnknown));
  const QString Name = LogFileName(QDateTime::currentDateTime());
  if (cbLog->isChecked()) {
    QFile File(Name);
    // The text is taken before the line about the written log is added, so the file does not
    // contain that line.
    const QByteArray Text = mmLog->toPlainText().toUtf8() + '\n';
    // The flush forces buffered bytes out, so a write error shows here and not after success has
    // been reported.
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        File.write(Text) != Text.size() || !File.flush()) {
      // The throw leaves the method, so the buttons and the signal are dealt with first; otherwise
      // the dialog would still look as if a run were going.
      Idle();
      Q_EMIT Finished();
      throw Exception(QStringLiteral("Журнал не записан в %1: %2.")
                               .arg(QDir::toNativeSeparators(Name), File.errorString()));
    }
    AddLine(QStringLiteral("Журнал записан в ") + QDir::toNativeSeparators(Name) +
            QLatin1Char('.'));
  }
  Idle();
  Q_EMIT Finished();
}

void TComputerPingDG::Stop() {
  ++FRun; // answers still on their way belong to no run
  // The order matters: Cancel tells the client to give up, join waits for the worker, and only
  // then may the client it points to be destroyed. The thread and the client are tested first, so
  // a call with no run going changes only FRun.
  if (FClient) FClient->Cancel();
  if (FWorker.joinable()) FWorker.join();
  FClient.reset();
}
