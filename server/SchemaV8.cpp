// Schema version 8: a fuller default configuration sheet, with headings for
// the system, the account, mail, office programs, printers and network
// drives. A default someone has changed since version 1 is kept as it is.
#include "Schema.h"

#include "Connection.h"

namespace {

// The first character says whether a line is a heading (T) or an item under it (F), and the text
// starts at the third character. The position in the array becomes the line's number, so a line
// put in the middle renumbers those after it. The bytes are read as UTF-8.
const char* const Lines[] = {
    "T Операционная система",
    "F Установлена и активирована операционная система, установлены обновления",
    "F Задано сетевое имя компьютера по правилам организации",
    "F Компьютер введён в домен, проверен вход под учётной записью пользователя",
    "F Установлен антивирус, базы обновлены",
    "T Учётная запись",
    "F Создана учётная запись пользователя, пароль выдан",
    "F Настроен профиль: рабочий стол, раскладки клавиатуры, часовой пояс",
    "T Почта",
    "F Создан почтовый ящик, пароль выдан",
    "F Настроен почтовый клиент, проверены отправка и получение",
    "F Пользователь внесён в почтовые группы подразделения",
    "T Офисные программы",
    "F Установлен и активирован офисный пакет",
    "F Установлены программа просмотра PDF и архиватор",
    "F Установлены программы по профилю работы",
    "F Установлен мессенджер, создана учётная запись",
    "T Принтеры",
    "F Подключён принтер рабочего места, напечатана пробная страница",
    "F Подключены сетевые принтеры и сканер подразделения",
    "T Сетевые диски",
    "F Подключены сетевые диски подразделения и общий диск",
    "F Проверены права на чтение и запись в папках подразделения",
    "T Завершение",
    "F Пользователь ознакомлен с правилами работы в сети",
    "F Бланк подписан пользователем",
};

} // namespace

// The two statements work as a pair and must run in this order. The DELETE clears the table when
// it has 18 rows and its first and last lines match; the INSERT adds the new sheet only to an
// empty table. A table left with rows therefore gets no second set mixed into it, and one that was
// empty from the start is filled as well.
QStringList SchemaV8(TConnection& Db) {
  const TBackEnd& D = Db.BackEnd();
  QStringList Values;
  int Line = 0;
  for (const char* Text : Lines) {
    const QString T = QString::fromUtf8(Text);
    // The number goes in first, then the flag and the text together in one pass, so a percent sign
    // in a text would not be taken for a place marker. The first line becomes 1, the literal for
    // true and 'Операционная система'.
    Values.append(QStringLiteral(R"(SELECT %1 AS "Line", %2 AS "Title", %3 AS "Name")")
                      .arg(++Line)
                      .arg(D.BooleanLiteral(T.startsWith(QLatin1Char('T'))),
                           TBackEnd::TextLiteral(T.mid(2))));
  }
  // Version 1's default: 18 lines from "Операционная система" to "Бланк
  // подписан пользователем".
  return {
      QStringLiteral(R"(DELETE FROM "UserInstallDefault"
          WHERE (SELECT COUNT(*) FROM "UserInstallDefault") = 18
            AND EXISTS (SELECT 1 FROM "UserInstallDefault"
                        WHERE "Line" = 1 AND "Name" = 'Операционная система')
            AND EXISTS (SELECT 1 FROM "UserInstallDefault"
                        WHERE "Line" = 18 AND "Name" = 'Бланк подписан пользователем'))"),
      QStringLiteral(R"(INSERT INTO "UserInstallDefault" ("Line", "Title", "Name")
          SELECT t."Line", t."Title", t."Name" FROM (%1) t
          WHERE NOT EXISTS (SELECT 1 FROM "UserInstallDefault"))")
          .arg(Values.join(QStringLiteral(" UNION ALL "))),
  };
}
