/*
 * Reads the accounts of the chosen domain from its controller and passes those without "$" in the
 * name to the CheckDomainUser procedure, whose answer goes into the memo. Start does it all in one
 * blocking call; when the Kerberos bind fails, EnumDomainUsers calls back TDirectoryLoginDG::Ask
 * for a name and password in the middle of it. The domain and controller come from the current row
 * of dmLookUp's taDomain, so the combo box and that row must be kept in step.
 */
#include "dgUserDCScan.h"

#include "BusyCursor.h"
#include "DBControls.h"
#include "DataSet.h"
#include "DataSetFactory.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "Field.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "dmLookUpData.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>

namespace {

// The bind name typed last, offered again while the program runs; the
// password is never kept.
QString LastBindName;

} // namespace

TUserDCScanDG::TUserDCScanDG()
    : cbDomain(new TDBLookupComboBox(this)), btRun(new QPushButton(QStringLiteral("Начать"), this)),
      btExit(new QPushButton(QStringLiteral("Выход"), this)), mmLog(new QPlainTextEdit(this)),
      spCheck(ProcedureDataSet(this, "spCheck", "CheckDomainUser", false)) {
  setObjectName(QStringLiteral("UserDCScanDG"));
  setWindowTitle(QStringLiteral("Обработка учётных записей домена"));
  setFixedSize(710, 470);
  cbDomain->setObjectName(QStringLiteral("cbDomain"));
  cbDomain->SetListSource(dmLookUp->dsDomain, QStringLiteral("ID"), QStringLiteral("Domain"));
  btRun->setObjectName(QStringLiteral("btRun"));
  btExit->setObjectName(QStringLiteral("btExit"));
  btRun->setAutoDefault(false);
  btExit->setAutoDefault(false);
  mmLog->setObjectName(QStringLiteral("mmLog"));
  mmLog->setReadOnly(true);
  mmLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmLog->setPlainText(QStringLiteral("..."));

  auto* L = new QGridLayout(this);
  L->addWidget(new QLabel(QStringLiteral("Домен"), this), 0, 0);
  L->addWidget(cbDomain, 0, 1);
  L->addWidget(btRun, 0, 3);
  L->addWidget(btExit, 0, 4);
  L->addWidget(mmLog, 1, 0, 1, 5);
  L->setColumnStretch(2, 1);
  // The chosen domain is the list's current row, which the run reads.
  connect(cbDomain, &TDBLookupComboBox::KeyValueChanged, this,
          [this] { cbDomain->SyncListRecord(); });
  connect(btRun, &QPushButton::clicked, this, [this] { Guard([&] { Start(); }); });
  connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
}

TUserDCScanDG* TUserDCScanDG::Instance() {
  return SingleDialog<TUserDCScanDG>();
}

int TUserDCScanDG::Run() {
  TUserDCScanDG* D = Instance();
  OpenWithParams(dmLookUp->taDomain);
  D->cbDomain->SetKeyValue(1);
  // Start reads the table's current row and not the combo's key, so the two are matched before the
  // dialog shows.
  D->cbDomain->SyncListRecord();
  return D->exec();
}

void TUserDCScanDG::Start() {
  QStringList List;
  TBusy Busy;
  // EnumDomainUsers may open the login dialog, whose event loop runs inside this call; a second
  // run must not begin meanwhile.
  btRun->setEnabled(false);
  btExit->setEnabled(false);
  mmLog->clear();
  // The buttons come back whatever ends the run.
  struct TRestore {
    TUserDCScanDG* D;
    ~TRestore() {
      D->btRun->setEnabled(true);
      D->btExit->setEnabled(true);
    }
  } Restore{this};
  TDataSet* Domains = dmLookUp->taDomain;
  if (!Domains->Active() || Domains->IsEmpty()) {
    mmLog->appendPlainText(QStringLiteral("Домены не заведены: нечего запрашивать."));
    return;
  }
  const QString Domain = Domains->FieldByName(QStringLiteral("Domain"))->AsString();
  const QString Controller = Domains->FieldByName(QStringLiteral("Controller"))->AsString();
  const QString Now = QLocale().toString(QTime::currentTime(), QLocale::LongFormat);
  mmLog->appendPlainText(QStringLiteral("Запрос учётных записей домена %1, контроллер %2 (%3).")
                             .arg(Domain, Controller, Now));
  // Why is not empty when reading stopped early, but List keeps what came before, and those
  // accounts are processed all the same.
  const QString Why = EnumDomainUsers(List, Controller, &TDirectoryLoginDG::Ask);
  mmLog->appendPlainText(
      QStringLiteral("Получено %1 записей (%2).")
          .arg(List.size())
          .arg(QLocale().toString(QTime::currentTime(), QLocale::LongFormat)));
  if (!Why.isEmpty()) mmLog->appendPlainText(QStringLiteral("Не всё получено: ") + Why + '.');
  const QString Upper = Domain.toUpper();
  for (const QString& Text : std::as_const(List)) {
    QString Login, Name;
    // Skipped accounts are still part of the count shown above. For domain "corp" the text
    // "Test1|Test User" is passed on as "CORP", "test1" and "Test User".
    if (!ReadDirectoryAccount(Text, Login, Name)) continue;
    // The answer is read from @RS right after each call, before the next one runs the same
    // procedure object again. An exception here ends the loop: the remaining accounts are not
    // passed on, and TRestore brings the buttons back.
    ExecWithParams(spCheck, {Upper, Login, Name, QVariant()});
    mmLog->appendPlainText(spCheck->Parameters().ParamByName(QStringLiteral("@RS")).Value().toString());
  }
}

TDirectoryLoginDG::TDirectoryLoginDG(const QString& Server, QWidget* Parent)
    : QDialog(Parent), edName(new QLineEdit(this)), edPassword(new QLineEdit(this)) {
  setObjectName(QStringLiteral("DirectoryLoginDG"));
  setWindowTitle(QStringLiteral("Вход в домен"));
  edName->setObjectName(QStringLiteral("edName"));
  edPassword->setObjectName(QStringLiteral("edPassword"));
  edPassword->setEchoMode(QLineEdit::Password);
  // Empty until the dialog has been accepted once while the program runs.
  edName->setText(LastBindName);
  auto* L = new QFormLayout(this);
  L->addRow(new QLabel(QStringLiteral("Нет билета Kerberos для входа на контроллер %1: "
                                      "войдите именем и паролем.")
                           .arg(Server),
                       this));
  L->addRow(QStringLiteral("Имя"), edName);
  L->addRow(QStringLiteral("Пароль"), edPassword);
  auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  Buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Войти"));
  Buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  L->addRow(Buttons);
  connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TDirectoryLoginDG::Ask(const QString& Server, TDirectoryLogin& Login) {
  // The scan dialog is the active modal window during a run, so the login window gets it as parent
  // and opens above it.
  TDirectoryLoginDG D(Server, QApplication::activeModalWidget());
  QApplication::restoreOverrideCursor(); // the busy cursor is not for typing
  const bool Given = D.exec() == QDialog::Accepted;
  // Override cursors form a stack: one was popped above, so one is pushed back on both outcomes
  // and the caller finds the depth it left. This relies on a busy cursor being set on entry.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // On a refusal Login stays untouched, and the bind ends with the message that no name and
  // password were entered.
  if (!Given) return false;
  // Kept before the server has judged it, so a mistyped name is offered again too.
  LastBindName = D.edName->text();
  Login.BindName = D.edName->text();
  Login.Password = D.edPassword->text();
  D.edPassword->clear();
  return true;
}
