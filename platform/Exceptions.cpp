#include "Exceptions.h"

Exception::Exception(const QString& Message, const QString& Detail, const QString& Field)
    : FMessage(Message), FDetail(Detail), FField(Field), FUtf8(Message.toUtf8()) {}
