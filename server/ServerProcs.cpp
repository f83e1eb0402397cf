#include "ServerProcs.h"

#include "ProcHelpers.h"

QString SearchText(TProcContext& X, const char* Hint) {
  const QString Text = X.ParamText(QStringLiteral("@NM")).trimmed();
  if (Text.isEmpty() || Text == QString::fromUtf8(Hint)) return QString();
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
