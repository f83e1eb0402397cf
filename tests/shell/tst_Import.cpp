// "Импорт из таблицы" through the main window's menu: a spreadsheet saved
// on Russian Windows (Windows-1251, commas, a quoted line break) is read,
// its columns guessed, a dry run refuses what the register lacks until
// catalogue entries may be added, the import shows in the tree, and the
// columns chosen by hand come back for the same headings.
#include "Connection.h"
#include "DBGrid.h"
#include "DataSet.h"
#include "KovraDialog.h"
#include "NextModal.h"
#include "RegisterTest.h"
#include "ServerProcs.h"
#include "StartUp.h"
#include "TestDatabase.h"
#include "TestModule.h"
#include "dgImport.h"
#include "fmMain.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

class ImportWizard : public ::testing::TestWithParam<TEngine> {
protected:
  void SetUp() override {
    if (GetParam() == engPostgreSQL && !TTestDatabase::PostgresAvailable()) {
      if (qEnvironmentVariable("CI") == u"true") FAIL() << "CI=true but no PostgreSQL server";
      GTEST_SKIP() << "no PostgreSQL server configured (VX_PGHOST)";
    }
    Database = std::make_unique<TTestDatabase>(GetParam(), &RegisterTemplate());
    RegisterServerProcedures();
    OldHandler = SetMessageHandler([this](const TMessage& M) {
      Messages.append(M);
      return true;
    });
    Settings.ProgramFolder = Folder.path();
    Module = std::make_unique<TTestModule>(Database->Connection(), Settings);
    TConnection::SetDefault(Database->Connection());
  }
  void TearDown() override { SetMessageHandler(OldHandler); }

  QString WriteSheet() {
    const QString Text = QStringLiteral(
        "Отдел,Рабочее место,Кто,Тип устройства,Наименование устройства,Инв. номер ОИТ,"
        "Тип комплектующего,Модель,Производитель,Серийный номер,Цена,Примечание\r\n"
        "Склад,Кладовщик,Иванов И. И.,Компьютер,\"ПК, \"\"старый\"\"\",ОИТ-1,Процессор,"
        "Pentium G4560,Intel,SN-7,\"1 200,00\",\"две\r\nстроки\"\r\n"
        "Склад,Кладовщик,,Компьютер,,ОИТ-1,Память,DDR4 8GB,Kingston,K-1,,\r\n");
    const QString Name = Folder.filePath(QStringLiteral("склад.csv"));
    QFile F(Name);
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    QStringEncoder Cp1251("windows-1251");
    F.write(Cp1251(Text));
    return Name;
  }
  static QAbstractButton* Button(QWizard* W, QWizard::WizardButton Which) {
    return W->button(Which);
  }
  static QString FieldOf(TImportDG* W, int Row) {
    return W->grMapping->cellWidget(Row, 1)->property("currentText").toString();
  }

  QTemporaryDir Folder;
  std::unique_ptr<TTestDatabase> Database;
  std::unique_ptr<TTestModule> Module;
  TInstallSettings Settings;
  TMessageHandler OldHandler;
  QList<TMessage> Messages;
};

bool TreeShows(QWidget* Form, const QString& Text) {
  for (auto* View : Form->findChildren<QTreeView*>()) {
    QAbstractItemModel* M = View->model();
    if (M &&
        !M->match(M->index(0, 0), Qt::DisplayRole, Text, 1, Qt::MatchRecursive | Qt::MatchContains)
             .isEmpty())
      return true;
  }
  return false;
}

} // namespace

VX_INSTANTIATE_ENGINES(ImportWizard);

TEST_P(ImportWizard, ASheetIsCheckedThenImportedAndItsColumnsAreRemembered) {
  const QString Sheet = WriteSheet();
  auto Main = std::make_unique<TMainFM>();
  RegisterTabForms(*Main);
  Main->show();
  Main->ShowTab(TMainFM::tsLayout);
  QWidget* Layout = Main->TabForm(TMainFM::tsLayout);
  ASSERT_TRUE(Layout);

  QStringList Guessed, Summaries;
  bool FinishWhileRefused = true;
  {
    TNextModal Wizard([&](QWidget* W) {
      auto* D = qobject_cast<TImportDG*>(W);
      ASSERT_TRUE(D);
      TypeText(D->edFile, Sheet);
      QTest::keyClick(D->edFile, Qt::Key_Return);
      EXPECT_EQ(D->laFormat->text(),
                u"Кодировка: Windows-1251; разделитель: запятая; строк данных: 2.");
      EXPECT_EQ(D->grPreview->item(0, 4)->text(), u"ПК, \"старый\"");
      EXPECT_EQ(D->grPreview->item(0, 11)->text(), u"две\r\nстроки");
      EXPECT_EQ(D->Table().Lines, (QList<int>{2, 4})) << "the quoted line break counts";
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      ASSERT_EQ(D->currentId(), TImportDG::pgColumns);
      for (int I = 0; I < D->grMapping->rowCount(); ++I)
        Guessed << FieldOf(D, I);
      // "Кто" is no heading the register knows: the person chooses.
      auto* Who = static_cast<QComboBox*>(D->grMapping->cellWidget(2, 1));
      Who->setCurrentIndex(Who->findText(QStringLiteral("Пользователь")));
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      ASSERT_EQ(D->currentId(), TImportDG::pgCheck);
      Summaries << D->laSummary->text();
      FinishWhileRefused = Button(D, QWizard::FinishButton)->isEnabled();
      EXPECT_EQ(D->taCheck->FieldByName(QStringLiteral("Outcome"))->AsString(), u"отказ")
          << "the first refusal is shown";
      // Catalogue entries may be added: nothing is refused now.
      QTest::mouseClick(Button(D, QWizard::BackButton), Qt::LeftButton);
      QTest::mouseClick(D->cbCreate, Qt::LeftButton);
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      Summaries << D->laSummary->text();
      ASSERT_TRUE(Button(D, QWizard::FinishButton)->isEnabled());
      QTest::mouseClick(Button(D, QWizard::FinishButton), Qt::LeftButton);
    });
    Main->acImport->trigger();
  }
  EXPECT_EQ(Guessed,
            (QStringList{"Подразделение", "Рабочее место", "— не загружать —", "Тип устройства",
                         "Устройство", "Номер ОИТ", "Тип комплектующего", "Модель", "Производитель",
                         "Серийный номер", "Цена", "— не загружать —"}));
  ASSERT_EQ(Summaries.size(), 2);
  EXPECT_TRUE(Summaries[0].endsWith(u"отказ: 2. Исправьте файл или выбор столбцов: импорт "
                                    u"делается целиком или не делается."))
      << Summaries[0].toStdString();
  EXPECT_FALSE(FinishWhileRefused);
  EXPECT_EQ(Summaries[1], u"Строк: 2; будет добавлено: 2; совпадает с реестром: 0; пропущено "
                          u"пустых: 0; отказ: 0.");
  ASSERT_FALSE(Messages.isEmpty());
  EXPECT_EQ(Messages.last().Text, u"Импорт из «склад.csv» выполнен: строк 2.");
  EXPECT_TRUE(TreeShows(Layout, QStringLiteral("Склад"))) << "the tree reads what was added";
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
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      EXPECT_EQ(D->currentId(), TImportDG::pgFile) << "the file is shown before the next step";
      QTest::mouseClick(Button(D, QWizard::NextButton), Qt::LeftButton);
      Who = FieldOf(D, 2);
      D->reject();
    });
    Main->acImport->trigger();
  }
  EXPECT_EQ(Who, u"Пользователь");
}
