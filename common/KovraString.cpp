#include "KovraString.h"

#include "Exceptions.h"

QString ReplaceChars(const QString& Text, const QString& Set, QChar Replacement) {
  QString R = Text;
  for (QChar& C : R)
    if (Set.contains(C)) C = Replacement;
  return R;
}

QString CutLeft(const QString& Text, int N) {
  return N >= Text.size() ? QString() : Text.mid(std::max(N, 0));
}

QString CutRight(const QString& Text, int N) {
  return N >= Text.size() ? QString() : Text.left(Text.size() - std::max(N, 0));
}

QString QuoteName(const QString& Text) {
  QString T = Text;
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
  const int Value = Text.mid(1).toInt(&Ok);
  if (!Ok) throw EConvertError(QStringLiteral("«%1» не является целым числом.").arg(Text.mid(1)));
  return Value;
}

QString HexCode(int Key) {
  return QStringLiteral("%1").arg(Key, 4, 16, QLatin1Char('0')).toUpper();
}
