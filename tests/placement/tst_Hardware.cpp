// "Загрузить отчёт об оборудовании…" on a device of the tree: a real
// report of lshw -json set against the device's components before anything
// is written — what matches, what would be added, what the report lacks,
// what is refused while new kinds may not be added — then written, and read
// again as matching; and reports that are none refused.
#include "Exceptions.h"
#include "KovraHardware.h"
#include "PlacementFixture.h"
#include "dgHardwareReport.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

namespace {

// Adds two readers to the common fixture, one for what the dialog shows and one for what the
// database holds, so the tests can compare the preview with the rows really written.
class PlacementHardware : public TPlacementTest {
protected:
  // The rows the dialog shows: "kind|model|serial|outcome".
  static QStringList Shown(THardwareReportDG* D) {
    QStringList R;
    // Walks the dialog's own dataset and leaves its cursor at the end, so a caller that needs a
    // current row has to move it again.
    for (D->taCheck->First(); !D->taCheck->Eof(); D->taCheck->Next())
      R << QStringList{D->taCheck->FieldByName(QStringLiteral("Kind"))->AsString(),
                       D->taCheck->FieldByName(QStringLiteral("Model"))->AsString(),
                       D->taCheck->FieldByName(QStringLiteral("Serial"))->AsString(),
                       D->taCheck->FieldByName(QStringLiteral("Outcome"))->AsString()}
               .join(u'|');
    return R;
  }
  QStringList Parts(int Device) {
    // COALESCE turns a missing serial number into an empty string. Ordering by the component's id
    // keeps the parts that were there first ahead of those added later.
    QSqlQuery Q = Db->Execute(QStringLiteral(R"(SELECT k."KindName", m."ModlName",
        COALESCE(c."NumberManufact", '') FROM "CompleteSet" c
        JOIN "Model" m ON m."IdModel" = c."CmplIdModel" JOIN "Kind" k ON k."IdKind" = m."ModlKind"
        WHERE c."CmplIdDevice" = ? ORDER BY c."IdComponent")"),
                              {Device});
    QStringList R;
    while (Q.next())
      R << Q.value(0).toString() + u'|' + Q.value(1).toString() + u'|' + Q.value(2).toString();
    return R;
  }
};

const QString Report = QStringLiteral(VX_FIXTURES "/lshw-vm.json");

} // namespace

VX_INSTANTIATE_ENGINES(PlacementHardware);

// Runs the dialog twice on one device. The first run previews and writes, and the second depends
// on those rows to find nothing left to do.
TEST_P(PlacementHardware, AReportIsSetAgainstTheDeviceThenWrittenAndThenMatches) {
  const int Pc = Kind(QStringLiteral("Системный блок"), "D", QStringLiteral("ПК"));
  const int Cpu = Kind(QStringLiteral("Процессор"), "H");
  // The processor and memory kinds exist but no network adapter kind does, so the report meets
  // both a known kind with an unknown model and a wholly unknown kind.
  const int Ram = Kind(QStringLiteral("Оперативная память"), "H", QStringLiteral("ОЗУ"));
  // The variable hides the fixture's method of the same name within its own initialiser, so the
  // method has to be called through this.
  const int Device =
      this->Device(Workplace(Department(QStringLiteral("ОИТ")), QStringLiteral("Сервер")), Pc,
                   QStringLiteral("vm"));
  Component(Device, Cpu, QStringLiteral("AMD EPYC"));
  // A part the report does not contain, there to produce the row "нет в отчёте".
  Component(Device, Ram, QStringLiteral("DDR3 4GB"));
  TLayoutMainFM* F = Form();
  Select(QStringLiteral("V"), Device);

  QStringList Before, WithNewKinds, Summaries;
  // Starts as true, the value the test rejects, so a handler that did not get as far as reading
  // the button fails the check.
  bool WriteWhileRefused = true;
  {
    TNextModal Dialog([&](QWidget* W) {
      auto* D = qobject_cast<THardwareReportDG*>(W);
      ASSERT_TRUE(D);
      TypeText(D->edFile, Report);
      QTest::mouseClick(D->btRead, Qt::LeftButton);
      Before = Shown(D);
      Summaries << D->laSummary->text();
      WriteWhileRefused = D->btWrite->isEnabled();
      // The click is aimed near the left edge, at the box itself, because the default centre of a
      // wide check box can fall beyond its text and change nothing.
      QTest::mouseClick(D->cbCreate, Qt::LeftButton, {}, QPoint(6, D->cbCreate->height() / 2));
      WithNewKinds = Shown(D);
      Summaries << D->laSummary->text();
      QTest::mouseClick(D->btWrite, Qt::LeftButton);
    });
    // Sends the signal of a right click to open the tree's menu. The menu is closed again before
    // the action is triggered, so that no popup is left open when the modal dialog comes up.
    Q_EMIT F->tvPlace->customContextMenuRequested(QPoint(1, 1));
    ASSERT_TRUE(F->pmTree->isVisible());
    EXPECT_TRUE(F->acHardware->isEnabled());
    F->pmTree->close();
    F->acHardware->trigger();
  }
  // Without new kinds and models: the memory's model and the adapter's kind are refused.
  EXPECT_EQ(Before,
            (QStringList{"Процессор|AMD EPYC||совпадает",
                         "Сетевой адаптер|Virtio 1.0 network device|02:fc:00:00:00:01|отказ",
                         "Оперативная память|Память 24 ГБ||отказ",
                         "Оперативная память|DDR3 4GB||нет в отчёте"}))
      << Before.join(u'\n').toStdString();
  EXPECT_FALSE(WriteWhileRefused);
  // The rows keep their places when new kinds are allowed; only the outcome of rows 1 and 2 turns
  // from a refusal into an addition.
  EXPECT_EQ(WithNewKinds[1],
            u"Сетевой адаптер|Virtio 1.0 network device|02:fc:00:00:00:01|будет добавлено");
  EXPECT_EQ(WithNewKinds[2], u"Оперативная память|Память 24 ГБ||будет добавлено");
  // The figures account for the four rows: adapter and memory to add, processor matching, DDR3 4GB
  // absent from the report.
  EXPECT_EQ(Summaries[1],
            u"Будет добавлено: 2; изменится: 0; совпадает: 1; нет в отчёте: 1; отказ: 0.");
  // Writing adds the two new parts and leaves the DDR3 4GB module on the device, although the
  // report lacks it.
  EXPECT_EQ(Parts(Device),
            (QStringList{"Процессор|AMD EPYC|", "Оперативная память|DDR3 4GB|",
                         "Сетевой адаптер|Virtio 1.0 network device|02:fc:00:00:00:01",
                         "Оперативная память|Память 24 ГБ|"}));
  EXPECT_TRUE(Messages.isEmpty());

  // Read again: what was written matches, nothing to write.
  QString Again;
  bool WriteAgain = true;
  {
    TNextModal Dialog([&](QWidget* W) {
      auto* D = qobject_cast<THardwareReportDG*>(W);
      ASSERT_TRUE(D);
      TypeText(D->edFile, Report);
      // Return in the file field reads the report just as the button did in the first run.
      QTest::keyClick(D->edFile, Qt::Key_Return);
      Again = D->laSummary->text();
      WriteAgain = D->btWrite->isEnabled();
      D->reject();
    });
    F->acHardware->trigger();
  }
  // The two parts written earlier now match along with the processor, which makes 3. The old
  // memory module is still counted as absent, and that alone gives nothing to write.
  EXPECT_EQ(Again, u"Будет добавлено: 0; изменится: 0; совпадает: 3; нет в отчёте: 1; отказ: 0. "
                   u"Записывать нечего.");
  EXPECT_FALSE(WriteAgain);
}

// A plain TEST without the fixture: the parser takes bytes and gives back items, so neither a
// database nor a dialog is needed.
TEST(HardwareReport, TheRealReportGivesItsPartsAndWhatIsNoReportIsRefused) {
  QFile F(Report);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  const QList<THardwareItem> Items = ReadHardwareReport(F.readAll());
  QStringList Read;
  for (const THardwareItem& I : Items)
    Read << QStringList{I.What, I.Model, I.Vendor, I.Serial, I.Parameters}.join(u'|');
  EXPECT_EQ(Read, (QStringList{
                      "Процессор|AMD EPYC|Advanced Micro Devices [AMD]||",
                      "Сетевой адаптер|Virtio 1.0 network device|Red Hat, Inc.|02:fc:00:00:00:01|",
                      "Оперативная память|Память 24 ГБ|||24 ГБ"}))
      << Read.join(u'\n').toStdString();
  // Wraps a valid processor in 100 nested buses and then closes them all. The text is well formed
  // and does hold a part, so it is the nesting that is put to the test.
  QByteArray Deep;
  for (int I = 0; I < 100; ++I)
    Deep += R"({"class":"bus","children":[)";
  Deep += R"({"class":"processor","product":"X"})";
  for (int I = 0; I < 100; ++I)
    Deep += "]}";
  // The other inputs fail at different stages: text that is not JSON, an empty object, an array of
  // numbers, and a proper tree with no part in it. All of them must end in the same exception
  // type.
  for (const QByteArray& Bad :
       {QByteArray("not json"), QByteArray("{}"), QByteArray("[1, 2]"),
        QByteArray(R"({"class":"system","children":[{"class":"bus"}]})"), Deep}) {
    EXPECT_THROW(ReadHardwareReport(Bad), EConvertError) << Bad.left(60).toStdString();
  }
}
