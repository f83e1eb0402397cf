// "Импорт из таблицы" through the main window's menu: a spreadsheet saved
// on Russian Windows (Windows-1251, commas, a quoted line break) is read,
// its columns guessed, a dry run refuses what the register lacks until
// catalogue entries may be added, the import shows in the tree, and the
// columns chosen by hand come back for the same headings.
#include "Connection.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "DemoData.h"
#include "KovraDialog.h"
#include "NextModal.h"
#include "RegisterTest.h"
#include "ServerProcs.h"
#include "StartUp.h"
#include "TestDatabase.h"
#include "TestModule.h"
#include "WindowFixture.h"
#include "dgExport.h"
#include "dgImport.h"
#include "fmMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// WriteSheet supplies the file, while Button and FieldOf reach into the wizard's pages. The
// window, the register and the recorded messages come from TWindowTest.
class ImportWizard : public TWindowTest {
protected:
  // Writes the sheet into the fixture's temporary folder and returns its path.
  QString WriteSheet() {
    // Two data rows for one device, ОИТ-1, with a component each. The first holds the awkward
    // cells: a comma and doubled quotes in the name, a comma in the price, a line break in the
    // note. The second leaves the user, the device's name and the price empty.
    const QString Text = QStringLiteral(
        "Отдел,Рабочее место,Кто,Тип устройства,Наименование устройства,Инв. номер ОИТ,"
        "Тип комплектующего,Модель,Производитель,Серийный номер,Цена,Примечание\r\n"
        "Склад,Кладовщик,Иванов И. И.,Компьютер,\"ПК, \"\"старый\"\"\",ОИТ-1,Процессор,"
        "Pentium G4560,Intel,SN-7,\"1 200,00\",\"две\r\nстроки\"\r\n"
        "Склад,Кладовщик,,Компьютер,,ОИТ-1,Память,DDR4 8GB,Kingston,K-1,,\r\n");
    const QString Name = Folder.filePath(QStringLiteral("склад.csv"));
    QFile F(Name);
    // Opened without the Text flag, so the \r\n pairs reach the file exactly as written above.
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    QStringEncoder Cp1251("windows-1251");
    F.write(Cp1251(Text));
    // F closes as it leaves scope, which flushes the text before the caller can open the path.
    return Name;
  }
  static QAbstractButton* Button(QWizard* W, QWizard::WizardButton Which) {
    return W->button(Which);
  }
  // The register field chosen for a column of the sheet; Row counts those columns from 0. Row must
  // lie within the grid, as cellWidget gives null outside it.
  static QString FieldOf(TImportDG* W, int Row) {
    return W->grMapping->cellWidget(Row, 1)->property("currentText").toString();
  }
};

} // namespace

VX_INSTANTIATE_ENGINES(ImportWizard);

TEST_P(ImportWizard, ASheetIsCheckedThenImportedAndItsColumnsAreRemembered) {
  const QString Sheet = WriteSheet();
  auto Main = std::make_unique<TMainFM>();
  RegisterTabForms(*Main);
  Main->show();
  Main->ShowTab(TMainFM::tsLayout);
  // Taken before the import, so the later look at the tree tests the form that was already open.
  QWidget* Layout = Main->TabForm(TMainFM::tsLayout);
  ASSERT_TRUE(Layout);

  // Filled inside the wizard's callback and compared after the dialog has closed.
  QStringList Guessed, Summaries;
  // Starts as true so that the check below fails if the callback ends before it reads the button.
  bool FinishWhileRefused = true;
  {
    // Must exist before the action is triggered, since the callback works the wizard while
    // trigger() is still running.
    TNextModal Wizard([&](QWidget* W) {
      auto* D = qobject_cast<TImportDG*>(W);
      // An ASSERT in here leaves only the lambda; the test itself goes on after trigger(). The
      // size of Summaries is therefore checked again before it is indexed.
      ASSERT_TRUE(D);
      TypeText(D->edFile, Sheet);
      // Return makes the page read the file at once, so the format and the preview can be checked
      // before going on.
      QTest::keyClick(D->edFile, Qt::Key_Return);
      EXPECT_EQ(D->laFormat->text(),
                u"Кодировка: Windows-1251; разделитель: запятая; строк данных: 2.");
      // The quoted cell comes out as one value: its comma does not split it and the doubled quotes
      // become single ones.
      EXPECT_EQ(D->grPreview->item(0, 4)->text(), u"ПК, \"старый\"");
      EXPECT_EQ(D->grPreview->item(0, 11)->text(), u"две\r\nстроки");
      EXPECT_EQ(D->Table().Lines, (QList<int>{2, 4})) << "the quoted line break counts";
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      ASSERT_EQ(D->currentId(), TImportDG::pgColumns);
      // Read before anything is chosen by hand, so the list holds the wizard's own guesses.
      for (int I = 0; I < D->grMapping->rowCount(); ++I)
        Guessed << FieldOf(D, I);
      // "Кто" is no heading the register knows: the person chooses.
      auto* Who = static_cast<QComboBox*>(D->grMapping->cellWidget(2, 1));
      // Row 2 is the third column, "Кто". This choice is also what the second half of the test
      // expects to find remembered.
      Who->setCurrentIndex(Who->findText(QStringLiteral("Пользователь")));
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      ASSERT_EQ(D->currentId(), TImportDG::pgCheck);
      Summaries << D->laSummary->text();
      FinishWhileRefused = Button(D, QWizard::FinishButton)->isEnabled();
      EXPECT_EQ(D->taCheck->FieldByName(QStringLiteral("Outcome"))->AsString(), u"отказ")
          << "the first refusal is shown";
      // Catalogue entries may be added: nothing is refused now.
      QTest::mouseClick(Button(D, QWizard::BackButton), Qt::LeftButton);
      // The box is on the columns page, hence the step back from the check.
      QTest::mouseClick(D->cbCreate, Qt::LeftButton);
      // Entering the check page again repeats the dry run with the new setting. The user column
      // chosen before going back is kept, as the name found in the register later shows.
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      Summaries << D->laSummary->text();
      ASSERT_TRUE(Button(D, QWizard::FinishButton)->isEnabled());
      QTest::mouseClick(Button(D, QWizard::FinishButton), Qt::LeftButton);
    });
    Main->acImport->trigger();
  }
  // Headings need not match a field's name: "Отдел" is taken as "Подразделение". "Кто" and
  // "Примечание" find no field and are left out.
  EXPECT_EQ(Guessed,
            (QStringList{"Подразделение", "Рабочее место", "— не загружать —", "Тип устройства",
                         "Устройство", "Номер ОИТ", "Тип комплектующего", "Модель", "Производитель",
                         "Серийный номер", "Цена", "— не загружать —"}));
  // Both summaries are indexed below; a callback that stopped early would leave fewer.
  ASSERT_EQ(Summaries.size(), 2);
  // Both rows lack catalogue entries, and a refusal blocks the import as a whole.
  EXPECT_TRUE(Summaries[0].endsWith(u"отказ: 2. Исправьте файл или выбор столбцов: импорт "
                                    u"делается целиком или не делается."))
      << Summaries[0].toStdString();
  EXPECT_FALSE(FinishWhileRefused);
  EXPECT_EQ(Summaries[1], u"Строк: 2; будет добавлено: 2; совпадает с реестром: 0; пропущено "
                          u"пустых: 0; отказ: 0.");
  ASSERT_FALSE(Messages.isEmpty());
  EXPECT_EQ(Messages.last().Text, u"Импорт из «склад.csv» выполнен: строк 2.");
  EXPECT_TRUE(TreeShows(Layout, QStringLiteral("Склад"))) << "the tree reads what was added";
  // Inner joins drop a component whose workplace has no user. A count of 2 thus also shows that
  // the empty user cell in the second row did not clear the name given by the first. MIN is there
  // only because the name stands beside an aggregate.
  QSqlQuery Q = Database->Connection()->Execute(QStringLiteral(
      R"(SELECT COUNT(*), MIN(u."Name") FROM "CompleteSet" c
         JOIN "DeviceUnit" v ON v."IdDevice" = c."CmplIdDevice"
         JOIN "Workplace" w ON w."IdWorkplace" = v."DevcIdWorkplace"
         JOIN "User" u ON u."ID" = w."User")"));
  ASSERT_TRUE(Q.next());
  EXPECT_EQ(Q.value(0).toInt(), 2) << "both components in the one device";
  EXPECT_EQ(Q.value(1).toString(), u"Иванов И. И.");

  // The same headings again: the columns as the person left them.
  QString Who;
  {
    TNextModal Wizard([&](QWidget* W) {
      auto* D = qobject_cast<TImportDG*>(W);
      ASSERT_TRUE(D);
      TypeText(D->edFile, Sheet);
      // The path was typed without Return this time, so the first Next only reads the file and
      // stays on the page; the second one moves on.
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      EXPECT_EQ(D->currentId(), TImportDG::pgFile) << "the file is shown before the next step";
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      // Read without touching the combo box, so the value can only come from the earlier run.
      Who = FieldOf(D, 2);
      // Closes the wizard without importing, which lets trigger() return.
      D->reject();
    });
    Main->acImport->trigger();
  }
  EXPECT_EQ(Who, u"Пользователь");
}

namespace {

// A register's tables as lines of values, keys given as the names of what
// they point at, so two registers made apart compare equal when they hold
// the same. Times of day are left out: the import's form keeps days.
QStringList Dump(TConnection& Db) {
  QHash<QString, QHash<QString, QString>> Names; // table → key → name
  // The query must give the key first and the name second. Both are kept as text, so the number
  // type an engine returns does not matter.
  const auto Read = [&](const QString& Table, const QString& Sql) {
    QSqlQuery Q = Db.Execute(Sql);
    while (Q.next())
      Names[Table].insert(Q.value(0).toString(), Q.value(1).toString());
  };
  {
    QSqlQuery Q = Db.Execute(
        QStringLiteral(R"(SELECT "IdDepartment", "DprtIdHigher", "DprtName" FROM "Department")"));
    // Key to parent key and own name. It is read to the end before any path is built, because a
    // child may come before its parent.
    QHash<QString, std::pair<QString, QString>> Up;
    while (Q.next())
      Up.insert(Q.value(0).toString(), {Q.value(1).toString(), Q.value(2).toString()});
    // Climbs to the root, putting each parent's name in front: a department "В" under "Б" under
    // "А" becomes "А›Б›В". Equal names in different branches thus stay apart.
    for (auto It = Up.cbegin(); It != Up.cend(); ++It) {
      QString Path = It->second, At = It->first;
      // An empty parent ends the climb, and a missing one does too, as value() then gives an empty
      // pair. The limit of 50 steps ends it for departments that form a loop.
      for (int Guard = 0; !Up.value(At).first.isEmpty() && Guard < 50; ++Guard) {
        At = Up.value(At).first;
        Path = Up.value(At).second + u'›' + Path;
      }
      Names[QStringLiteral("Department")].insert(It.key(), Path);
    }
  }
  Read(QStringLiteral("Trademark"), QStringLiteral(R"(SELECT "ID", "Name" FROM "Trademark")"));
  Read(QStringLiteral("Client"),
       QStringLiteral(R"(SELECT "IdClient", "ClntNameFull" FROM "Client")"));
  // The class letter goes in front, so kinds of the same name in two classes get different names.
  Read(QStringLiteral("Kind"),
       QStringLiteral(R"(SELECT "IdKind", "KindType" || "KindName" FROM "Kind")"));
  // Joining text with NULL gives NULL in SQL, so without COALESCE a user lacking a login would
  // lose the whole name.
  Read(QStringLiteral("User"),
       QStringLiteral(
           R"(SELECT "ID", COALESCE("Name", '') || '/' || COALESCE("Login", '') FROM "User")"));
  // The producer is optional, hence the LEFT JOIN; an inner one would leave models without a
  // producer nameless.
  Read(QStringLiteral("Model"), QStringLiteral(R"(SELECT m."IdModel", k."KindName" || '/' ||
      COALESCE(f."ClntNameFull", '') || '/' || COALESCE(m."ModlName", '') FROM "Model" m
      JOIN "Kind" k ON k."IdKind" = m."ModlKind" LEFT JOIN "Client" f ON f."IdClient" = m."ModlIdProducer")"));
  Read(QStringLiteral("Document"), QStringLiteral(R"(SELECT "IdDocument", "DocKind" || '/' ||
      COALESCE("DocNumber", '') || '/' || COALESCE(CAST("DocDate" AS TEXT), '') FROM "Document")"));
  {
    // Needs the department paths filled in above; a missing one would silently read as empty text.
    QSqlQuery Q = Db.Execute(
        QStringLiteral(R"(SELECT "IdWorkplace", "WrkpIdDepartment", "WrkpName" FROM "Workplace")"));
    while (Q.next())
      Names[QStringLiteral("Workplace")].insert(
          Q.value(0).toString(), Names[QStringLiteral("Department")].value(Q.value(1).toString()) +
                                     u'/' + Q.value(2).toString());
  }
  {
    // Place, kind, name and number together tell devices apart, since a name alone may repeat.
    QSqlQuery Q = Db.Execute(QStringLiteral(
        R"(SELECT "IdDevice", "DevcIdWorkplace", "DevcIdKind", "DevcName", "DevcNumber" FROM "DeviceUnit")"));
    while (Q.next())
      Names[QStringLiteral("DeviceUnit")].insert(
          Q.value(0).toString(), Names[QStringLiteral("Workplace")].value(Q.value(1).toString()) +
                                     u'/' +
                                     Names[QStringLiteral("Kind")].value(Q.value(2).toString()) +
                                     u'/' + Q.value(3).toString() + u'/' + Q.value(4).toString());
  }
  // The tables with the columns that point elsewhere; keys left out.
  const QList<std::tuple<QString, QString, QHash<QString, QString>>> Tables{
      {QStringLiteral("Trademark"), QStringLiteral("ID"), {}},
      {QStringLiteral("Client"),
       QStringLiteral("IdClient"),
       {{QStringLiteral("Trademark"), QStringLiteral("Trademark")}}},
      {QStringLiteral("Kind"), QStringLiteral("IdKind"), {}},
      {QStringLiteral("DocKind"), QString(), {}},
      {QStringLiteral("Model"),
       QStringLiteral("IdModel"),
       {{QStringLiteral("ModlKind"), QStringLiteral("Kind")},
        {QStringLiteral("ModlIdProducer"), QStringLiteral("Client")}}},
      {QStringLiteral("Document"),
       QStringLiteral("IdDocument"),
       {{QStringLiteral("DocClient"), QStringLiteral("Client")}}},
      {QStringLiteral("Department"),
       QStringLiteral("IdDepartment"),
       {{QStringLiteral("DprtIdHigher"), QStringLiteral("Department")}}},
      {QStringLiteral("Workplace"),
       QStringLiteral("IdWorkplace"),
       {{QStringLiteral("WrkpIdDepartment"), QStringLiteral("Department")},
        {QStringLiteral("User"), QStringLiteral("User")}}},
      {QStringLiteral("DeviceUnit"),
       QStringLiteral("IdDevice"),
       {{QStringLiteral("DevcIdWorkplace"), QStringLiteral("Workplace")},
        {QStringLiteral("DevcIdKind"), QStringLiteral("Kind")}}},
      {QStringLiteral("CompleteSet"),
       QStringLiteral("IdComponent"),
       {{QStringLiteral("CmplIdDevice"), QStringLiteral("DeviceUnit")},
        {QStringLiteral("ModelKind"), QStringLiteral("Kind")},
        {QStringLiteral("CmplIdModel"), QStringLiteral("Model")},
        {QStringLiteral("DocumentId"), QStringLiteral("Document")}}},
  };
  // Matches a date followed by a time of day, with a space or a T between them, and captures the
  // date alone.
  static const QRegularExpression Stamp(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d)[ T]\\d\\d:\\d\\d"));
  QStringList Lines;
  for (const auto& [Table, Key, Refs] : Tables) {
    QSqlQuery Q = Db.Execute(QStringLiteral(R"(SELECT * FROM "%1")").arg(Table));
    while (Q.next()) {
      QStringList Row{Table};
      const QSqlRecord R = Q.record();
      for (int I = 0; I < R.count(); ++I) {
        const QString Column = R.fieldName(I);
        // Keys are handed out by each register separately, so they would differ between two
        // registers holding the same things.
        if (Column.compare(Key, Qt::CaseInsensitive) == 0) continue;
        QVariant V = Q.value(I);
        // NULL gets a sign of its own, which keeps it apart from an empty string in the
        // comparison.
        QString T = V.isNull()                           ? QStringLiteral("∅")
                    : V.typeId() == QMetaType::QDateTime ? V.toDate().toString(Qt::ISODate)
                                                         : V.toString();
        // Catches timestamps that arrive as text and not as QDateTime; their time is cut off here.
        if (const QRegularExpressionMatch M = Stamp.match(T); M.hasMatch()) T = M.captured(1);
        // Replaces a key with the name of what it points at. A key that has no name becomes empty
        // text, while NULL keeps its sign.
        for (auto It = Refs.cbegin(); It != Refs.cend(); ++It)
          if (Column.compare(It.key(), Qt::CaseInsensitive) == 0 && !V.isNull())
            T = Names.value(It.value()).value(V.toString());
        Row << Column + u'=' + T;
      }
      Lines << Row.join(u'|');
    }
  }
  // SELECT without ORDER BY promises no order, so the lines are sorted to make two dumps
  // comparable.
  Lines.sort();
  return Lines;
}

} // namespace

TEST_P(ImportWizard, TheWholeRegisterExportedAndImportedIntoAnEmptyOneIsTheSame) {
  DemoData::Fill(*Database->Connection());
  // Taken once and compared with both passes, as exporting is not meant to change the source
  // register.
  const QStringList Before = Dump(*Database->Connection());
  // Guards against two nearly empty dumps passing as equal.
  EXPECT_GT(Before.size(), 900) << "the demo organisation's rows";
  // The first pass goes through a single file, the second through a folder with a file for each
  // level.
  for (const bool Levels : {false, true}) {
    SCOPED_TRACE(Levels ? "a file per level" : "one file");
    // The pass before left the module on the register it filled, so the source is set again for
    // the export.
    Module = std::make_unique<TTestModule>(Database->Connection(), Settings);
    TConnection::SetDefault(Database->Connection());
    const QString Target =
        Folder.filePath(Levels ? QStringLiteral("уровни") : QStringLiteral("реестр.csv"));
    QStringList Files;
    {
      auto Main = std::make_unique<TMainFM>();
      TNextModal Export([&](QWidget* W) {
        auto* D = qobject_cast<TExportDG*>(W);
        ASSERT_TRUE(D);
        // A radio button answers clicks only on its mark and its label. The point near the left
        // edge hits the mark however wide the widget is.
        if (Levels)
          QTest::mouseClick(D->rbLevels, Qt::LeftButton, {}, QPoint(6, D->rbLevels->height() / 2));
        EXPECT_EQ(D->rbLevels->isChecked(), Levels);
        TypeText(D->edTarget, Target);
        QTest::mouseClick(D->btOk, Qt::LeftButton);
        // Taken while the dialog still exists; the paths are needed after it has closed.
        Files = D->Written();
      });
      Main->acExport->trigger();
    }
    ASSERT_EQ(Files.size(), Levels ? 10 : 1);
    EXPECT_TRUE(Messages.last().Text.startsWith(u"Реестр выгружен: объектов"))
        << Messages.last().Text.toStdString();
    if (Levels) {
      EXPECT_TRUE(Files.last().endsWith(u"10 комплектующие.csv"));
    }

    // Into an empty register, through the wizard, file after file.
    auto Empty = std::make_unique<TTestDatabase>(GetParam(), &RegisterTemplate());
    // The module and the default connection both have to point at the empty register before the
    // new window is made.
    Module = std::make_unique<TTestModule>(Empty->Connection(), Settings);
    TConnection::SetDefault(Empty->Connection());
    auto Main = std::make_unique<TMainFM>();
    // The files are imported in the order the export lists them, a wizard for each, all into the
    // same register.
    for (const QString& File : Files) {
      QString Summary;
      TNextModal Wizard([&](QWidget* W) {
        auto* D = qobject_cast<TImportDG*>(W);
        ASSERT_TRUE(D);
        TypeText(D->edFile, File);
        QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
        QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
        // A heading the wizard does not recognise would drop its column, and the dumps would then
        // differ without saying why.
        for (int I = 0; I < D->grMapping->rowCount(); ++I)
          EXPECT_NE(FieldOf(D, I), u"— не загружать —") << "every exported column is known";
        // The register starts without catalogue entries, so rows are refused unless the import may
        // add them.
        QTest::mouseClick(D->cbCreate, Qt::LeftButton);
        QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
        Summary = D->laSummary->text();
        // With a refusal Finish is disabled, and the wizard is dismissed so that trigger() returns
        // and the summary can be reported below.
        if (Button(D, QWizard::FinishButton)->isEnabled())
          QTest::mouseClick(Button(D, QWizard::FinishButton), Qt::LeftButton);
        else
          D->reject();
      });
      Main->acImport->trigger();
      EXPECT_TRUE(Summary.endsWith(u"отказ: 0."))
          << File.toStdString() << ": " << Summary.toStdString();
    }
    const QStringList After = Dump(*Empty->Connection());
    // Looking lines up with contains says nothing of how often they occur. A line held twice
    // before and once after shows only in the sizes.
    EXPECT_EQ(Before.size(), After.size());
    QStringList Lost, Extra;
    for (const QString& L : Before)
      if (!After.contains(L)) Lost << L;
    for (const QString& L : After)
      if (!Before.contains(L)) Extra << L;
    // At most ten lines from each side are printed, enough to see which table and column differ.
    EXPECT_TRUE(Lost.isEmpty() && Extra.isEmpty())
        << "lost:\n"
        << Lost.mid(0, 10).join(u'\n').toStdString() << "\nextra:\n"
        << Extra.mid(0, 10).join(u'\n').toStdString();
    // The window goes while the default connection is still the one it was made with.
    Main.reset();
    // Switched back before Empty is destroyed at the end of the pass, so the default does not stay
    // on a register that is gone.
    TConnection::SetDefault(Database->Connection());
  }
}
