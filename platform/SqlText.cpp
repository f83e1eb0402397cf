/*
 * Rewrites and takes apart statement texts without a full SQL parser. ScanSql copies quoted parts
 * and comments unchanged and offers the rest to a handler; ParseSqlParams and NumberPlaceholders
 * are built on it. The first makes the question marks that the second numbers, so a text that
 * needs both goes through them in that order. Commands that execute a procedure are split
 * separately, by a pattern and a loop over the arguments.
 */
#include "SqlText.h"

#include "Variant.h"

#include <QRegularExpression>

namespace {

bool IsNameChar(QChar C) {
  return C.isLetterOrNumber() || C == u'_' || C == u'@';
}

} // namespace

QString ScanSql(const QString& Text, const TSqlCodeHandler& Code) {
  QString Out;
  Out.reserve(Text.size() + 16);
  const qsizetype N = Text.size();
  qsizetype I = 0;
  while (I < N) {
    const QChar C = Text.at(I);
    if (C == u'\'' || C == u'"') {
      const QChar Close = C;
      qsizetype J = I + 1;
      while (J < N) {
        if (Text.at(J) == Close) {
          // A doubled quote is a quote inside the text and does not end it: 'it''s' is copied as
          // one piece.
          if (J + 1 < N && Text.at(J + 1) == Close) {
            J += 2;
            continue;
          }
          break;
        }
        ++J;
      }
      // With no closing quote J equals N; mid() then stops at the end of the text and the loop
      // ends.
      Out += QStringView(Text).mid(I, J - I + 1);
      I = J + 1;
      continue;
    }
    if (C == u'-' && I + 1 < N && Text.at(I + 1) == u'-') {
      const qsizetype J = Text.indexOf(QLatin1Char('\n'), I);
      const qsizetype End = J < 0 ? N : J;
      Out += QStringView(Text).mid(I, End - I);
      I = End;
      continue;
    }
    if (C == u'/' && I + 1 < N && Text.at(I + 1) == u'*') {
      // Searching from I + 2 keeps the star of the opening mark from also serving as the closing
      // one.
      const qsizetype J = Text.indexOf(QStringLiteral("*/"), I + 2);
      const qsizetype End = J < 0 ? N : J + 2;
      Out += QStringView(Text).mid(I, End - I);
      I = End;
      continue;
    }
    // A handler that returns 0 must leave Out alone, as the character is then copied below.
    if (const qsizetype Used = Code(Text, I, Out); Used > 0) {
      I += Used;
      continue;
    }
    Out += C;
    ++I;
  }
  return Out;
}

TParsedSql ParseSqlParams(const QString& Text) {
  TParsedSql R;
  R.Sql = ScanSql(Text, [&R](const QString& T, qsizetype I, QString& Out) -> qsizetype {
    if (T.at(I) != u':') return 0;
    // Both colons are taken at once; otherwise the second would start a name and "x::int" would
    // become "x:?".
    if (I + 1 < T.size() && T.at(I + 1) == u':') {
      Out += QStringLiteral("::");
      return 2;
    }
    qsizetype J = I + 1;
    while (J < T.size() && IsNameChar(T.at(J)))
      ++J;
    if (J == I + 1) return 0;
    const QString Name = T.mid(I + 1, J - I - 1);
    // Repeats are kept here but not in Names: "a = :ID OR b = :id" gives the placeholders ID and
    // id, and the one name ID.
    R.Placeholders.append(Name);
    bool Known = false;
    for (const QString& Existing : std::as_const(R.Names))
      if (Existing.compare(Name, Qt::CaseInsensitive) == 0) Known = true;
    if (!Known) R.Names.append(Name);
    Out += QLatin1Char('?');
    return J - I;
  });
  return R;
}

QString LikeAnywhere(QString Text) {
  // The backslash goes first, or it would double those put before "%" and "_". "50%_a" becomes
  // "%50\%\_a%".
  Text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  Text.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  Text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + Text + QLatin1Char('%');
}

QString NumberPlaceholders(const QString& Sql) {
  int Number = 0;
  return ScanSql(Sql, [&Number](const QString& T, qsizetype I, QString& Out) -> qsizetype {
    if (T.at(I) != u'?') return 0;
    Out += QLatin1Char('$') + QString::number(++Number);
    return 1;
  });
}

TExecCommand ParseExecCommand(const QString& Text) {
  TExecCommand R;
  // Drops a procedure number and a final semicolon: "EXECUTE LoadTree;1 :ID, 5;" gives "LoadTree"
  // and ":ID, 5".
  static const QRegularExpression Re(
      QStringLiteral(
          "^\\s*EXEC(?:UTE)?\\s+([A-Za-z_][A-Za-z0-9_]*)(?:\\s*;\\s*\\d+)?\\s*(.*?)\\s*;?\\s*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  const auto M = Re.match(Text);
  if (!M.hasMatch()) return R;
  R.Procedure = M.captured(1);
  const QString Rest = M.captured(2);
  qsizetype I = 0;
  const qsizetype N = Rest.size();
  while (I < N) {
    // Blanks and commas separate alike, so ":A :B" gives two arguments just as ":A, :B" does.
    while (I < N && (Rest.at(I).isSpace() || Rest.at(I) == u','))
      ++I;
    if (I >= N) break;
    TExecArgument A;
    if (Rest.at(I) == u':') {
      qsizetype J = I + 1;
      while (J < N && IsNameChar(Rest.at(J)))
        ++J;
      A.Param = Rest.mid(I + 1, J - I - 1);
      I = J;
    } else if (Rest.at(I) == u'\'') {
      QString S;
      qsizetype J = I + 1;
      while (J < N) {
        if (Rest.at(J) == u'\'') {
          if (J + 1 < N && Rest.at(J + 1) == u'\'') {
            S += QLatin1Char('\'');
            J += 2;
            continue;
          }
          break;
        }
        S += Rest.at(J++);
      }
      A.Literal = S;
      I = J + 1;
    } else {
      qsizetype J = I;
      while (J < N && Rest.at(J) != u',' && !Rest.at(J).isSpace())
        ++J;
      const QString Word = Rest.mid(I, J - I);
      bool Ok = false;
      // Integers are tried first, so 5 stays an int, while 3000000000 does not fit and becomes a
      // double.
      const int Int = Word.toInt(&Ok);
      if (Ok)
        A.Literal = Int;
      else if (Word.compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0)
        A.Literal = VarNull();
      else {
        const double D = Word.toDouble(&Ok);
        // One unreadable word gives up the whole command: the result has Valid false and no
        // procedure.
        if (!Ok) return TExecCommand();
        A.Literal = D;
      }
      I = J;
    }
    R.Arguments.append(A);
  }
  R.Valid = true;
  return R;
}

QString ProcedureName(const QString& CommandText) {
  QString Name = CommandText.trimmed();
  // The number is cut before the brackets are looked at: "[LoadTree];1" would not end with a
  // bracket otherwise.
  const qsizetype Semi = Name.indexOf(QLatin1Char(';'));
  if (Semi >= 0) Name = Name.left(Semi);
  if (Name.startsWith(QLatin1Char('[')) && Name.endsWith(QLatin1Char(']')))
    Name = Name.mid(1, Name.size() - 2);
  if (Name.startsWith(u"dbo.", Qt::CaseInsensitive)) Name = Name.mid(4);
  return Name.trimmed();
}
