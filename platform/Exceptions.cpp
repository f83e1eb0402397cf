/*
 * Converts each message to UTF-8 once, at construction, so that what() can return a pointer the
 * exception itself owns.
 */
#include "Exceptions.h"

Exception::Exception(const QString& Message, const QString& Detail, const QString& Field)
    : FMessage(Message), FDetail(Detail), FField(Field), FUtf8(Message.toUtf8()) {}

QString EDatabaseLost::Text() {
  return QStringLiteral("Связь с сервером базы данных прервалась, действие не выполнено. "
                        "Повторите его: программа подключится снова.");
}
