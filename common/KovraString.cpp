/*
 * Small text helpers that return new texts and leave their arguments unchanged, and the password
 * generator.
 */
#include "KovraString.h"

#include "Exceptions.h"

#include <QRandomGenerator>
#include <algorithm>

QString ReplaceChars(const QString& Text, const QString& Set, QChar Replacement) {
  QString R = Text;
  for (QChar& C : R)
    if (Set.contains(C)) C = Replacement;
  return R;
}

QString CutLeft(const QString& Text, int N) {
  // A negative N cuts nothing; N of the length or more leaves an empty text.
  return N >= Text.size() ? QString() : Text.mid(std::max(N, 0));
}

QString CutRight(const QString& Text, int N) {
  return N >= Text.size() ? QString() : Text.left(Text.size() - std::max(N, 0));
}

QString QuoteName(const QString& Text) {
  QString T = Text;
  // The closing apostrophe goes only together with an opening one, so a name that merely ends in
  // an apostrophe keeps it.
  if (T.startsWith(QLatin1Char('\''))) {
    T.remove(0, 1);
    if (T.endsWith(QLatin1Char('\''))) T.chop(1);
  }
  T = ReplaceChars(T, QStringLiteral("\"\u2018\u2019\u201E\u201C\u201D\u00AB\u00BB"),
                   QLatin1Char(' '));
  return QStringLiteral("«") + T.trimmed() + QStringLiteral("»");
}

QString AppendInt(const QString& Text, int Value) {
  return Text + QString::number(Value);
}

QString FirstLetter(const QString& Text) {
  return Text.left(1);
}

int IntAfterFirst(const QString& Text) {
  bool Ok = false;
  // "W57" gives 57, undoing AppendInt for a one-letter prefix. A text of one character or none has
  // no number and throws.
  const int Value = Text.mid(1).toInt(&Ok);
  if (!Ok) throw EConvertError(QStringLiteral("«%1» не является целым числом.").arg(Text.mid(1)));
  return Value;
}

namespace {

// The characters of a password mode: the codes drawn, less those that read
// alike or are punctuation.
QString PasswordAlphabet(int Mode) {
  static const QString Refused = QStringLiteral(":;<=>?@0QWIO[\\]^`_ijloq");
  int First = 0, Count = 0;
  switch (Mode) {
  case 0:
    First = 50, Count = 40;
    break;
  case 1:
    First = 97, Count = 26;
    break;
  case 2:
    // Codes 50 to 121, "2" to "y": 8 digits, 22 capitals and 20 small letters are left. "Z" is in,
    // though mode 0 stops at "Y"; "z" is not, though mode 1 has it.
    First = 50, Count = 72;
    break;
  case 3:
    First = 50, Count = 8;
    break;
  default:
    return QString();
  }
  QString R;
  for (int Code = First; Code < First + Count; ++Code)
    if (!Refused.contains(QChar(Code))) R.append(QChar(Code));
  return R;
}

} // namespace

QString GeneratePassword(int Length, int Mode) {
  QString Alphabet = PasswordAlphabet(Mode);
  // Capped because characters do not repeat: a length of 40 in mode 0 gives 29. The cap also keeps
  // the draw from ever meeting an empty alphabet.
  const qsizetype Wanted =
      std::min<qsizetype>(Mode == 3 ? 4 : std::max(Length, 0), Alphabet.size());
  QString R;
  // Each character is taken out of the alphabet once drawn, so none repeats
  // and every draw is uniform over what is left.
  for (qsizetype I = 0; I < Wanted; ++I) {
    const auto Pick = qsizetype(QRandomGenerator::system()->bounded(quint32(Alphabet.size())));
    R.append(Alphabet.at(Pick));
    Alphabet.remove(Pick, 1);
  }
  return R;
}
