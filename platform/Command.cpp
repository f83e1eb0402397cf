/*
 * Builds a command under its QObject owner, which the inner data set doesn't get.
 */
#include "Command.h"

TCommand::TCommand(QObject* AOwner) : QObject(AOwner) {}
