#pragma once

#include <QByteArray>
#include <QString>

/// A small program file as our builds make them, for the tests of the
/// self-update: an ELF file whose ".note.vantorix" says FileVersion (a
/// version text such as "2.0.0.1", or empty for none), and whose body is
/// Body, which comes last (more may be appended to the file). Not runnable;
/// what the programs read of it is its version.
QByteArray TestProgram(const QString& FileVersion, const QByteArray& Body = "program");
