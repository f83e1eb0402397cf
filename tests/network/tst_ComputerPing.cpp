// The availability check, with its echo requests in a network of the tests'
// own: loopback addresses answer, 10.77.0.0/16 never does, and the name with a
// blank is not a host name at all (turned down without asking a server).
#include "DataSet.h"
#include "NextModal.h"
#include "PlacementFixture.h"
#include "TestNetwork.h"
#include "dgComputerPing.h"
#include "fmNetComputer.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The tests drive the real dialog from the tab and compare what it leaves behind: the memo's
// lines, the log file and the OnLine column. SocketFactory and LogFolder are static members of the
// dialog, shared by every test in the process, so SetUp points them at this fixture's own network
// and folder and TearDown has to put them back.
class PingCheck : public TPlacementTest {
protected:
  void SetUp() override {
    TPlacementTest::SetUp();
    // GTEST_FAIL returns from SetUp, so without a working network the test body is skipped;
    // TearDown still runs.
    if (!Net.Error().isEmpty()) GTEST_FAIL() << Net.Error().toStdString();
    // The lambda holds this fixture's address, so it must be replaced before the fixture and its
    // Net are destroyed.
    TComputerPingDG::SocketFactory = [this] { return Net.Socket(true); };
    TComputerPingDG::LogFolder = Logs.path();
    Pc = Kind(QStringLiteral("ПК"));
    Place = Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Склад"));
  }
  void TearDown() override {
    TComputerPingDG::SocketFactory = &TIcmpClient::OpenSocket;
    TComputerPingDG::LogFolder.clear();
    TPlacementTest::TearDown();
  }
  // Gives the device a Domain and a starting OnLine value. The tests mostly start it at the
  // opposite of the expected answer, so that a value nobody wrote is noticed.
  int Named(const QString& Domain, bool OnLine) {
    const int ID = Device(Place, Pc, Domain);
    Db->Execute(
        QStringLiteral(R"(UPDATE "DeviceUnit" SET "Domain" = ?, "OnLine" = ? WHERE "IdDevice" = ?)"),
        {Domain, OnLine, ID});
    return ID;
  }
  bool OnLine(int ID) {
    return Value(QStringLiteral(R"(SELECT "OnLine" FROM "DeviceUnit" WHERE "IdDevice" = ?)"), {ID})
        .toBool();
  }
  /// Opens the check from the tab, runs it with the log ticked or not, and
  /// hands back the memo's lines and the moments around the run.
  QStringList Check(bool Log, QDateTime* Before = nullptr, QDateTime* After = nullptr) {
    TNetComputerFM F;
    QStringList Lines;
    // The helper has to exist before the action is triggered, since its callback works the dialog
    // while it is open and fills Lines for the return below.
    TNextModal Helper([&](QWidget* W) {
      auto* D = static_cast<TComputerPingDG*>(W);
      D->cbLog->setChecked(Log);
      // The spy is connected before the click, so a Finished sent during the click is counted.
      QSignalSpy Finished(D, &TComputerPingDG::Finished);
      if (Before) *Before = QDateTime::currentDateTime();
      D->btRun->click();
      // wait() returns true only for a signal that comes after it is called; count() covers a run
      // that has already ended, which would otherwise cost 30 seconds and fail.
      EXPECT_TRUE(Finished.count() || Finished.wait(30000));
      if (After) *After = QDateTime::currentDateTime();
      EXPECT_TRUE(D->btRun->isEnabled());
      EXPECT_EQ(D->btRun->text(), QStringLiteral("Начать"));
      EXPECT_TRUE(D->btExit->isEnabled());
      EXPECT_EQ(D->pbPing->text(), QStringLiteral("%1 из %2").arg(D->pbPing->value()).arg(D->pbPing->maximum()));
      // A bar whose maximum is 1 may stand at any value; with any other maximum it must be full.
      EXPECT_EQ(D->pbPing->value(), D->pbPing->maximum() == 1 ? D->pbPing->value()
                                                              : D->pbPing->maximum());
      // Empty parts are kept, so an empty memo gives one empty line and not an empty list.
      Lines = D->mmLog->toPlainText().split(QLatin1Char('\n'));
      D->btExit->click();
    });
    F.acPing->trigger();
    return Lines;
  }
  /// The log written between the two moments, as lines.
  QStringList LogBetween(const QDateTime& Before, const QDateTime& After) {
    // The log's name goes down to the minute, and the run may cross into the next one. Started at
    // 09:05:59 and finished at 09:06:01, the log may be named 09=05 or 09=06, so both are tried.
    for (const QDateTime& T : {Before, After}) {
      QFile File(TComputerPingDG::LogFileName(T));
      if (File.open(QIODevice::ReadOnly))
        return QString::fromUtf8(File.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // With no log under either name the list is empty, and the comparison with the expected lines
    // fails.
    return {};
  }

  TTestNetwork Net;
  // Each test gets a new folder, so a log of an earlier test in the same minute cannot be picked
  // up.
  QTemporaryDir Logs;
  int Pc = 0, Place = 0;
};
VX_INSTANTIATE_ENGINES(PingCheck);

TEST_P(PingCheck, AnswersRecordedInNameOrderWithTheLog) {
  // The silent computer's name comes first: its answer, the last to come,
  // holds back the lines of the others until its time-out.
  const int Silent = Named(TTestNetwork::Silent(0), true);
  const int Up1 = Named(TTestNetwork::Answering(0), false);
  const int Up2 = Named(TTestNetwork::Answering(1), false);
  // Starts as true: a name that is not found must end as false, just like a silent computer.
  const int Bad = Named(QStringLiteral("нет хоста"), true);
  Device(Place, Pc, QStringLiteral("без имени"));
  QDateTime Before, After;
  const QStringList Lines = Check(true, &Before, &After);
  const QStringList Results = {QStringLiteral("Всего устройств: 4."),
                               TTestNetwork::Silent(0) + QStringLiteral(": не отвечает."),
                               TTestNetwork::Answering(0) + QStringLiteral(": отвечает."),
                               TTestNetwork::Answering(1) + QStringLiteral(": отвечает."),
                               QStringLiteral("нет хоста: имя не найдено."),
                               QStringLiteral("Отвечают: 2, не отвечают: 1, имя не найдено: 1.")};
  // One line for the count, four for the named devices, one for the totals and one for the log's
  // path. The fifth device has no Domain and appears nowhere.
  ASSERT_EQ(Lines.size(), 7) << Lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Lines.mid(0, 6), Results);
  EXPECT_TRUE(Lines[6].startsWith(QStringLiteral("Журнал записан в ") + Logs.path()));
  EXPECT_TRUE(Lines[6].contains(QStringLiteral("SC[")));
  // The line with the path is in the memo only; the log holds the first six.
  EXPECT_EQ(LogBetween(Before, After), Results) << "the log ends with the last result";
  EXPECT_FALSE(OnLine(Silent));
  EXPECT_TRUE(OnLine(Up1));
  EXPECT_TRUE(OnLine(Up2));
  EXPECT_FALSE(OnLine(Bad));
  EXPECT_TRUE(QSettings(QStringLiteral("Quillon Studio"), QStringLiteral("Vantorix"))
                  .value(QStringLiteral("Computer.Ping/cbLog.Checked"))
                  .toBool())
      << "the box is remembered";
  EXPECT_TRUE(Messages.isEmpty());
}

// With no device to ask there is neither a result nor a line of totals, and the log holds the
// count alone.
TEST_P(PingCheck, NoNamedDeviceGivesTheCountAloneInTheLog) {
  Device(Place, Pc, QStringLiteral("без имени"));
  QDateTime Before, After;
  const QStringList Lines = Check(true, &Before, &After);
  ASSERT_EQ(Lines.size(), 2);
  EXPECT_EQ(Lines[0], QStringLiteral("Всего устройств: 0."));
  EXPECT_EQ(LogBetween(Before, After), QStringList{QStringLiteral("Всего устройств: 0.")});
}

TEST_P(PingCheck, WithoutTheRightToSendNothingIsMarked) {
  const int Up = Named(TTestNetwork::Answering(0), true);
  // Replaces the factory set by SetUp for this test only. The socket carries nothing but an error
  // text, which must reach the memo as it is.
  TComputerPingDG::SocketFactory = [] {
    TIcmpSocket S;
    S.Error = QStringLiteral("нет права");
    return S;
  };
  const QStringList Lines = Check(false);
  EXPECT_EQ(Lines, (QStringList{QStringLiteral("Всего устройств: 1."), QStringLiteral("нет права")}));
  EXPECT_TRUE(OnLine(Up)) << "the last check's answer stays";
  EXPECT_TRUE(Messages.isEmpty());
}

// A run is stopped by the same button: what came is recorded, the rest
// keeps its last answer, and the memo says so.
TEST_P(PingCheck, ARunCanBeStopped) {
  const int Silent = Named(TTestNetwork::Silent(0), true);
  Named(TTestNetwork::Answering(0), false);
  TNetComputerFM F;
  QStringList Lines;
  bool Stopping = false;
  TNextModal Helper([&](QWidget* W) {
    auto* D = static_cast<TComputerPingDG*>(W);
    D->cbLog->setChecked(false);
    QSignalSpy Finished(D, &TComputerPingDG::Finished);
    D->btRun->click();
    Stopping = D->btRun->text() == QStringLiteral("Остановить") && D->btRun->isEnabled();
    // The test does not wait between the two clicks, so the second one meets a run still under
    // way, and 0 of 2 are checked.
    D->btRun->click(); // the silent one's answer is still awaited
    EXPECT_TRUE(Finished.count() || Finished.wait(30000));
    Lines = D->mmLog->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(D->btRun->text(), QStringLiteral("Начать"));
    D->btExit->click();
  });
  F.acPing->trigger();
  EXPECT_TRUE(Stopping) << "during a run the button stops it";
  EXPECT_TRUE(Lines.contains(QStringLiteral("Проверка остановлена: проверено 0 из 2.")))
      << Lines.join(u'|').toStdString();
  EXPECT_TRUE(OnLine(Silent)) << "not checked: the last answer stays";
}

// No fixture here, so the test sets and clears the shared folder itself. Seconds are cut off, not
// rounded: 09:05:59 gives 09=05.
TEST(PingCheckLog, FileNameOfTheMinute) {
  TComputerPingDG::LogFolder = QStringLiteral("/tmp/x");
  EXPECT_EQ(TComputerPingDG::LogFileName(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 59))),
            QStringLiteral("/tmp/x/SC[2026.03.07 09=05].log"));
  TComputerPingDG::LogFolder.clear();
}

} // namespace
