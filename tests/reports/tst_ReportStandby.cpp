// The report server's worker when the primary stops and its standby takes
// over: a report only reads, so the request that meets the break is built
// again at once, on a new login to the server that took over, instead of
// being refused.
#include "RegisterBuilder.h"
#include "ReportWorkers.h"
#include "Schema.h"
#include "ServerProcs.h"
#include "StandbyPair.h"

#include <QMetaObject>

namespace {

class ReportStandby : public TStandbyPair {
protected:
  // What the worker answers, asked in the worker's own thread as the server asks.
  TReportResult Ask(TReportWorker& W, const TReportJob& Job) {
    TReportResult R;
    QMetaObject::invokeMethod(
        &W, [&] { R = W.Work(Job); }, Qt::BlockingQueuedConnection);
    return R;
  }
};

TEST_F(ReportStandby, ARequestThatMeetsTheTakeOverIsAnsweredByTheNewPrimary) {
  const QString Reader = QStringLiteral("vx_standby_reader");
  {
    auto Owner = Connect(BothServers());
    Schema::Migrate(*Owner);
    RegisterServerProcedures();
    TRegisterBuilder R(*Owner);
    const int Device = R.Device(R.Workplace(R.Department(QStringLiteral("Бухгалтерия")),
                                            QStringLiteral("Главный бухгалтер")),
                                R.Kind(QStringLiteral("Компьютер")), QStringLiteral("ПК"));
    Owner->Execute(QStringLiteral(R"(UPDATE "DeviceUnit" SET "Domain" = 'buh-01'
        WHERE "IdDevice" = ?)"),
                   {Device});
    Owner->Execute(QStringLiteral(R"(CREATE ROLE "%1" LOGIN PASSWORD 'пароль')").arg(Reader));
    Owner->Execute(
        QStringLiteral(R"(GRANT SELECT ON ALL TABLES IN SCHEMA public TO "%1")").arg(Reader));
    WaitForStandby(*Owner);
  }
  TReportWorkerSettings Settings;
  Settings.Install.Engine = engPostgreSQL;
  Settings.Install.DataSource = BothServers();
  Settings.Install.DatabaseName = QStringLiteral("postgres");
  TReportWorker Worker(Settings);
  const TReportJob Job{1, Reader, QStringLiteral("пароль"), QStringLiteral("/computers"), true, {}};

  const TReportResult Before = Ask(Worker, Job);
  ASSERT_EQ(Before.Status, 200) << Before.Html.toStdString();
  EXPECT_TRUE(Before.Html.contains(u"buh-01"));
  ASSERT_TRUE(Before.Kept) << "the login is kept for the next request";

  Fail();
  const TReportResult After = Ask(Worker, Job);
  EXPECT_EQ(After.Status, 200) << After.Html.toStdString() << ' ' << After.Why.toStdString();
  EXPECT_TRUE(After.Html.contains(u"buh-01"));
  EXPECT_TRUE(After.Kept);
  QMetaObject::invokeMethod(
      &Worker, [&] { Worker.CloseAll(); }, Qt::BlockingQueuedConnection);
}

} // namespace
