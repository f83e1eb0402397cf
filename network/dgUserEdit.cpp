/*
 * Edits one "User" row in a modal dialog. The constructor sets up the query, its fields, the bound
 * controls and the buttons once; Run then fills the kept dialog for a key, adds a row when the
 * query finds none, sets the lock and shows it. The edits, the check box and Generate all work on
 * the same taData row, the controls through dsData and Generate directly. Since the instance
 * outlives a call, Run has to set again whatever depends on the card.
 */
#include "dgUserEdit.h"

#include "DBControls.h"
#include "DataSet.h"
#include "DataSource.h"
#include "DialogRegistry.h"
#include "KovraADO.h"
#include "KovraDialog.h"
#include "KovraString.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TUserEditDG::TUserEditDG() : cbDomain(new TDBCheckBox(QStringLiteral("Данные домена"), this)) {
  setObjectName(QStringLiteral("UserEditDG"));
  setWindowTitle(QStringLiteral("Пользователь"));
  // A key without a row gives an empty result, which Run takes as the request for a new card. A
  // column added here needs its AddField below as well.
  taData->SetCommandText(
      QStringLiteral(R"(SELECT "ID", "Login", "Domain", "DomainSource", "Name", "AddName",
          "ShortName", "Pass", "EMail", "MailPass", "EMailGroup", "SkypeLogin", "SkypePass"
          FROM "User" WHERE "ID" = :ID)"));
  taData->Parameters().ParamByName(QStringLiteral("ID")).SetDataType(ftInteger);
  taData->AddField(QStringLiteral("ID"), ftInteger)->SetReadOnly(true);
  taData->AddField(QStringLiteral("Login"), ftString, 25);
  taData->AddField(QStringLiteral("Domain"), ftString, 20);
  taData->AddField(QStringLiteral("DomainSource"), ftBoolean);
  taData->AddField(QStringLiteral("Name"), ftString, 100);
  taData->AddField(QStringLiteral("AddName"), ftString, 150);
  taData->AddField(QStringLiteral("ShortName"), ftString, 50);
  // Pass has room for 20 characters and the other two passwords for 50, so the lengths asked of
  // Generate below, 4 and 8, fit.
  taData->AddField(QStringLiteral("Pass"), ftString, 20);
  for (const char* Name : {"EMail", "MailPass", "EMailGroup", "SkypeLogin", "SkypePass"})
    taData->AddField(QLatin1String(Name), ftString, 50);
  taData->SetUpdateTable(QStringLiteral("User"), QStringLiteral("ID"));

  cbDomain->setObjectName(QStringLiteral("cbDomain"));
  cbDomain->setLayoutDirection(Qt::RightToLeft); // the caption left of the box
  // Binds one edit to a column of the current row. Fixed is set for the three passwords, which are
  // shown in the system's fixed-width font.
  auto Edit = [this](const char* Name, const char* Field, bool Fixed = false) {
    auto* E = new TDBEdit(this);
    E->setObjectName(QLatin1String(Name));
    E->SetDataSource(dsData);
    E->SetDataField(QLatin1String(Field));
    if (Fixed) E->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return E;
  };
  edLogin = Edit("edLogin", "Login");
  edDomain = Edit("edDomain", "Domain");
  edName = Edit("edName", "Name");
  edPass = Edit("edPass", "Pass", true);
  edAdd = Edit("edAdd", "AddName");
  edMailBox = Edit("edMailBox", "EMail");
  edMailPass = Edit("edMailPass", "MailPass", true);
  edMailGroup = Edit("edMailGroup", "EMailGroup");
  edSkypeLogin = Edit("edSkypeLogin", "SkypeLogin");
  edSkypePass = Edit("edSkypePass", "SkypePass", true);
  auto Button = [this](const char* Name) {
    auto* B = new QPushButton(QStringLiteral("Создать"), this);
    B->setObjectName(QLatin1String(Name));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press one of these and replace a password.
    B->setAutoDefault(false);
    return B;
  };
  btUserPass = Button("btUserPass");
  btCreatePass = Button("btCreatePass");
  btSkypePass = Button("btSkypePass");
  cbDomain->SetDataSource(dsData);
  cbDomain->SetDataField(QStringLiteral("DomainSource"));

  auto* Domain = new QGroupBox(QStringLiteral("Домен"), this);
  auto* D = new QGridLayout(Domain);
  D->addWidget(cbDomain, 0, 0, 1, 2, Qt::AlignLeft);
  D->addWidget(Caption(QStringLiteral("Учётная запись"), "Login"), 1, 0);
  D->addWidget(Caption(QStringLiteral("Домен (компьютер)"), "Domain"), 1, 1);
  D->addWidget(edLogin, 2, 0);
  D->addWidget(edDomain, 2, 1);
  D->addWidget(Caption(QStringLiteral("Фамилия Имя"), "Name"), 3, 0, 1, 2);
  D->addWidget(edName, 4, 0, 1, 2);
  D->addWidget(Caption(QStringLiteral("Пароль"), "Pass"), 5, 0);
  D->addWidget(edPass, 6, 0);
  D->addWidget(btUserPass, 6, 1, Qt::AlignLeft);
  auto* Mail = new QGroupBox(QStringLiteral("Почта"), this);
  auto* M = new QGridLayout(Mail);
  M->addWidget(Caption(QStringLiteral("Почтовый ящик"), "EMail"), 0, 0, 1, 2);
  M->addWidget(edMailBox, 1, 0, 1, 2);
  M->addWidget(Caption(QStringLiteral("Пароль"), "MailPass"), 2, 0);
  M->addWidget(edMailPass, 3, 0);
  M->addWidget(btCreatePass, 3, 1, Qt::AlignLeft);
  M->addWidget(Caption(QStringLiteral("Группа"), "EMailGroup"), 4, 0, 1, 2);
  M->addWidget(edMailGroup, 5, 0, 1, 2);
  auto* Skype = new QGroupBox(QStringLiteral("Skype"), this);
  auto* S = new QGridLayout(Skype);
  S->addWidget(Caption(QStringLiteral("Логин"), "SkypeLogin"), 0, 0, 1, 2);
  S->addWidget(edSkypeLogin, 1, 0, 1, 2);
  S->addWidget(Caption(QStringLiteral("Пароль"), "SkypePass"), 2, 0);
  S->addWidget(edSkypePass, 3, 0);
  S->addWidget(btSkypePass, 3, 1, Qt::AlignLeft);
  QGridLayout* G = Controls();
  G->addWidget(Domain, 0, 0);
  G->addWidget(Caption(QStringLiteral("Дополнение (отчество, год рождения или иное)"), "AddName"),
               1, 0);
  G->addWidget(edAdd, 2, 0);
  G->addWidget(Mail, 3, 0);
  G->addWidget(Skype, 4, 0);

  // Qt sends toggled only when the tick changes. Opening a second card with the same tick sends
  // nothing, so Run sets the lock itself.
  connect(cbDomain, &QCheckBox::toggled, this, [this](bool On) { DomainLock(On); });
  // The numbers are the length and the mode for GeneratePassword: the account's password gets 4
  // characters, the mailbox's and the Skype one 8.
  connect(btUserPass, &QPushButton::clicked, this, [this] { Generate("Pass", 4, 3); });
  connect(btCreatePass, &QPushButton::clicked, this, [this] { Generate("MailPass", 8, 0); });
  connect(btSkypePass, &QPushButton::clicked, this, [this] { Generate("SkypePass", 8, 0); });
  DomainLock(false);
  resize(442, 482);
}

TUserEditDG* TUserEditDG::Instance() {
  return SingleDialog<TUserEditDG>();
}

bool TUserEditDG::Run(int ID) {
  TUserEditDG* D = Instance();
  OpenWithParams(D->taData, {ID});
  if (D->taData->IsEmpty()) {
    // The key -1 ends up here. DomainSource is set at once so that a new card starts with a
    // definite "no" instead of a null, and its identity fields can be typed in.
    D->taData->Insert();
    D->taData->FieldByName(QStringLiteral("DomainSource"))->SetValue(false);
  }
  D->DomainLock(D->taData->FieldByName(QStringLiteral("DomainSource"))->AsBoolean());
  return D->ShowModal();
}

// The edits become read-only rather than disabled, and take the button colour as their background.
// That colour comes from the dialog's palette, not the edit's own: the edit's Base is overwritten
// while locked, so the normal colour could not be read back from it. The password and the addition
// stay editable either way.
void TUserEditDG::DomainLock(bool Locked) {
  for (TDBEdit* E : {edLogin, edDomain, edName}) {
    E->setReadOnly(Locked);
    QPalette P = E->palette();
    P.setColor(QPalette::Base, palette().color(Locked ? QPalette::Button : QPalette::Base));
    E->setPalette(P);
  }
}

// The password goes into the dataset field, not into the edit, and replaces what was there without
// asking.
void TUserEditDG::Generate(const char* Field, int Length, int Mode) {
  Guard([&] {
    SetFieldValue(taData->FieldByName(QLatin1String(Field)), GeneratePassword(Length, Mode));
  });
}
