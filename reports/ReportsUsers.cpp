// The reports of the network and users tabs: the computers, a user's card
// with the passwords to hand over, the lists of users and mailboxes, and a
// computer's configuration sheet. Passwords are opened by the data sets with
// the installation's key; without it they read as hidden.
#include "ReportParts.h"

#include "Field.h"

using namespace Report;

namespace {

// Three outcomes: an unset field gives the caller's own text and isn't taken for "нет". Null is
// decoded as UTF-8 because callers pass Russian, while Field must be a plain Latin name.
QString YesNo(TDataSet& D, const char* Field, const char* Null) {
  TField* F = D.FieldByName(QLatin1String(Field));
  if (F->IsNull()) return QString::fromUtf8(Null);
  return F->AsBoolean() ? QStringLiteral("да") : QStringLiteral("нет");
}

// The account as Windows writes it: "DOMAIN\login", or the login alone.
QString Account(TDataSet& D) {
  const QString Domain = Text(D, "Domain");
  return Domain.isEmpty() ? Text(D, "Login") : Domain + QLatin1Char('\\') + Text(D, "Login");
}

} // namespace

QString ComputerListReport(TConnection& C, const QString&, int) {
  // A computer whose OnLine field is null reads "не проверялся", which keeps one that was never
  // checked apart from one that didn't answer.
  return ListPage(C, "ReportComputerList", QStringLiteral("Список компьютеров"),
                  QStringLiteral("Устройств с сетевым именем нет."),
                  {{"Сетевое имя", "Domain"},
                   {"Подразделение", "Department"},
                   {"Рабочее место", "Workplace"},
                   {"Телефон", "Phone"},
                   {"Пользователь", "User"},
                   {"В сети", [](TDataSet& D) { return YesNo(D, "OnLine", "не проверялся"); }}});
}

// One row of ReportUser fills both tables of the card. UserInstallReport calls the same procedure,
// so a change to its fields touches both pages.
QString UserInfoReport(TConnection& C, const QString&, int Key) {
  auto Card = Procedure(C, "ReportUser", {{"@ID", Key}});
  if (Card->IsEmpty())
    return Missing(QStringLiteral("Карточка пользователя"),
                   QStringLiteral("Пользователя с кодом %1 в реестре нет.").arg(Key));
  auto F = [&](const char* Name) { return Text(*Card, Name); };
  // Trimming removes the joining space when either part of the name is empty.
  const QString Name = (F("Name") + QLatin1Char(' ') + F("AddName")).trimmed();
  QString Body = CardTable({{QStringLiteral("Пользователь"), Name},
                            {QStringLiteral("Подразделение"), F("Department")},
                            {QStringLiteral("Рабочее место"), F("Workplace")},
                            {QStringLiteral("Телефон"), F("Phone")}});
  Body += Heading(QStringLiteral("Учётные записи"));
  // Account needs the domain and the login together, so it gets the data set itself where the
  // other cells read one field through F. The passwords are printed just as Text returns them;
  // nothing on this page decides whether they are shown.
  Body += CardTable({{QStringLiteral("Вход в сеть"), Account(*Card)},
                     {QStringLiteral("Пароль"), F("Pass")},
                     {QStringLiteral("Электронная почта"), F("EMail")},
                     {QStringLiteral("Пароль почты"), F("MailPass")},
                     {QStringLiteral("Группа рассылки"), F("EMailGroup")},
                     {QStringLiteral("Skype"), F("SkypeLogin")},
                     {QStringLiteral("Пароль Skype"), F("SkypePass")}});
  // A user marked Ignored is still found by key and printed in full; the note only tells the
  // reader that the card has left the list.
  if (Card->FieldByName(QStringLiteral("Ignored"))->AsBoolean())
    Body += Note(QStringLiteral("Карточка удалена из списка пользователей."));
  Body += Note(QStringLiteral("Храните пароли в недоступном для посторонних месте; смените "
                              "пароль при первом входе."));
  return Page(QStringLiteral("Карточка пользователя: ") + Name, Body);
}

QString UserListReport(TConnection& C, const QString&, int) {
  // The login column passes Account as its cell function, so the list writes accounts the same way
  // as the user's card does.
  return ListPage(C, "ReportUserList", QStringLiteral("Список пользователей"),
                  QStringLiteral("Пользователей нет."),
                  {{"Пользователь", "Name"},
                   {"Вход в сеть", &Account},
                   {"Подразделение", "Department"},
                   {"Рабочее место", "Workplace"},
                   {"Телефон", "Phone"},
                   {"Электронная почта", "EMail"}});
}

QString MailBoxReport(TConnection& C, const QString&, int) {
  // Passwords are an ordinary column here, filled from the field MailPass for each row.
  return ListPage(C, "ReportMailBox", QStringLiteral("Внешние почтовые ящики"),
                  QStringLiteral("Почтовых ящиков нет."),
                  {{"Адрес", "EMail"},
                   {"Пароль", "MailPass"},
                   {"Группа рассылки", "EMailGroup"},
                   {"Пользователь", "Name"}});
}

// Key is the user's, not a computer's: it finds the card first and then the lines of that user's
// sheet.
QString UserInstallReport(TConnection& C, const QString&, int Key) {
  auto Card = Procedure(C, "ReportUser", {{"@ID", Key}});
  if (Card->IsEmpty())
    return Missing(QStringLiteral("Настройка компьютера"),
                   QStringLiteral("Пользователя с кодом %1 в реестре нет.").arg(Key));
  auto F = [&](const char* Name) { return Text(*Card, Name); };
  // Unlike the user's card, this one takes Name without AddName and the login without its domain.
  QString Body = CardTable({{QStringLiteral("Пользователь"), F("Name")},
                            {QStringLiteral("Вход в сеть"), F("Login")},
                            {QStringLiteral("Рабочее место"), F("Workplace")},
                            {QStringLiteral("Телефон"), F("Phone")}});
  auto Lines = Procedure(C, "GridUserInstall", {{"@US", Key}});
  // A sheet with no lines still becomes a page, with the note in place of the table and the
  // signature rows after it.
  if (Lines->IsEmpty()) {
    Body += Note(QStringLiteral("Бланк настройки ещё не заполнен."));
  } else {
    // Built by hand because group titles span both columns. The tags opened here are closed after
    // the loop, so nothing may return in between.
    Body += QStringLiteral("<table><thead><tr><th>Настройка</th><th>Отметка</th></tr></thead><tbody>\n");
    for (Lines->First(); !Lines->Eof(); Lines->Next()) {
      // This markup is put together here, so the name must be escaped here too.
      const QString Name = Escape(Text(*Lines, "Name"));
      // A line flagged Title is a group heading: it fills the row and its Done field isn't read.
      // In the other branch both values go in by one arg call, so a "%2" within a name stays as
      // text.
      if (Lines->FieldByName(QStringLiteral("Title"))->AsBoolean())
        Body += QStringLiteral("<tr class=\"group\"><th colspan=\"2\">%1</th></tr>\n").arg(Name);
      else
        Body += QStringLiteral("<tr><td>%1</td><td class=\"mark\">%2</td></tr>\n")
                    .arg(Name, Lines->FieldByName(QStringLiteral("Done"))->AsBoolean()
                                   ? QStringLiteral("☑ выполнено")
                                   : QStringLiteral("☐"));
    }
    Body += QStringLiteral("</tbody></table>");
  }
  // The values are left empty, giving labelled blanks for who set up the computer and when; they
  // are added whether or not the sheet has lines.
  Body += CardTable({{QStringLiteral("Настроил"), QString()}, {QStringLiteral("Дата"), QString()}});
  // The extra style goes with the class "mark" given to the cells above: it keeps the tick and its
  // word on one line.
  return Page(QStringLiteral("Настройка компьютера: ") + F("Name"), Body,
              QStringLiteral("td.mark { width: 25%; white-space: nowrap; }\n"));
}
