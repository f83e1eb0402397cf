#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

/// A command text with its ":Name" parameters turned into "?" placeholders.
struct TParsedSql {
  QString Sql;              // the text with "?" in place of each ":Name"
  QStringList Placeholders; // parameter name of each "?", in order
  QStringList Names;        // distinct parameter names in order of first use
};

/// Called for each character of a statement outside quotes and comments:
/// appends what replaces the text at At to Out and returns how many
/// characters that consumed, or 0 to keep the character as it is.
using TSqlCodeHandler = std::function<qsizetype(const QString& Text, qsizetype At, QString& Out)>;
/// Copies a statement, letting Code rewrite what lies outside quotes and
/// comments: the one scanner of statement texts.
QString ScanSql(const QString& Text, const TSqlCodeHandler& Code);

/// Finds ":Name" parameters outside quotes and comments; "::" (a cast) is
/// left alone.
TParsedSql ParseSqlParams(const QString& Text);

/// LIKE's pattern of the text anywhere in a value, its "%", "_" and "\"
/// taken literally (the statement says ESCAPE '\').
QString LikeAnywhere(QString Text);

/// "?" placeholders as PostgreSQL numbers them ("$1", "$2"…), outside quotes and comments.
QString NumberPlaceholders(const QString& Sql);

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
