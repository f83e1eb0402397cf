#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

/// A command text with its ":Name" parameters turned into "?" placeholders.
struct TParsedSql {
  QString Sql;              // the text with "?" in place of each ":Name"
  QStringList Placeholders; // parameter name of each "?", in order
  QStringList Names;        // distinct parameter names in order of first use
};

/// Finds ":Name" parameters outside quotes and comments; "::" (a cast) is
/// left alone.
TParsedSql ParseSqlParams(const QString& Text);

/// The argument of an "EXECUTE Name :A, 5, 'x'" command: a parameter or a literal.
struct TExecArgument {
  QString Param; // parameter name, or empty for a literal
  QVariant Literal;
};

/// "EXECUTE GridModelList :ID" split into the procedure and its arguments.
struct TExecCommand {
  bool Valid = false;
  QString Procedure;
  QList<TExecArgument> Arguments;
};

TExecCommand ParseExecCommand(const QString& Text);

/// The procedure named by a stored-procedure command text: "LoadTree;1" is "LoadTree".
QString ProcedureName(const QString& CommandText);
