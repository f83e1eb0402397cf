#include "ServerProcs.h"

#include "ProcHelpers.h"

QString SearchText(TProcContext& X, const char* Hint) {
  const QString Text = X.ParamText(QStringLiteral("@NM")).trimmed();
  // A text no stored value can hold (code 0) finds nothing rather than failing.
  if (Text.isEmpty() || Text == QString::fromUtf8(Hint) || Text.contains(QChar(0)))
    return QString();
  return Text;
}

QString ContainsPattern(const QString& Text) {
  QString Escaped = Text.toUpper();
  Escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  Escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
  Escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
  return QLatin1Char('%') + Escaped + QLatin1Char('%');
}

void RegisterServerProcedures() {
  static const bool Done = [] {
    RegisterTreeProcedures();
    RegisterFavoriteProcedures();
    RegisterFindProcedures();
    RegisterLookupProcedures();
    RegisterChainProcedures();
    RegisterVersionProcedures();
    return true;
  }();
  (void)Done;
}
