/*
 * Shows the program's messages and supplies the texts for them. The Confirm and Show functions all
 * end in Show, which asks the handler set by SetMessageHandler or, without one, opens a real box.
 * FormatText fills the Fmt variants, and Guard turns an exception into a message through
 * ShowException. InstallQtTranslations stands apart and makes Qt's own texts Russian.
 */
#include "KovraDialog.h"

#include "Exceptions.h"
#include "FormatSettings.h"
#include "KovraLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

namespace {

// Writes the message to stderr and answers OK, so every confirmation counts as given, deletions
// included.
bool AutoAnswer(const TMessage& M) {
  std::fprintf(stderr, "%s: %s\n", M.Title.toUtf8().constData(), M.Text.toUtf8().constData());
  std::fflush(stderr);
  return true;
}

bool RealBox(const TMessage& M) {
  if (qEnvironmentVariable("VANTORIX_AUTOANSWER") == u"1") return AutoAnswer(M);
  // Confirmation outranks Information; a message with neither flag is shown as an error.
  QMessageBox Box(M.Confirmation  ? QMessageBox::Warning
                  : M.Information ? QMessageBox::Information
                                  : QMessageBox::Critical,
                  M.Title, M.Text,
                  M.Confirmation ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok,
                  QApplication::activeWindow());
  // Escape or closing the window declines a confirmation, while a plain message has only OK to
  // fall back on.
  Box.setEscapeButton(M.Confirmation ? QMessageBox::Cancel : QMessageBox::Ok);
  return Box.exec() == QMessageBox::Ok;
}

TMessageHandler& Handler() {
  static TMessageHandler H;
  return H;
}

bool Show(const QString& Title, const QString& Text, bool Confirmation, bool Information = false) {
  const TMessage M{Title, Text, Confirmation, Information};
  const bool Answer = Handler() ? Handler()(M) : RealBox(M);
  // Only a confirmation passes the answer on; for other messages the result is true whatever the
  // handler returned, so ShowError never reports a refusal.
  return Confirmation ? Answer : true;
}

const QString WarningTitle = QStringLiteral("Предупреждение");
const QString ErrorTitle = QStringLiteral("Ошибка");

} // namespace

// Hands back the previous handler so that a caller can restore it later. An empty handler brings
// the real box back.
TMessageHandler SetMessageHandler(TMessageHandler NewHandler) {
  TMessageHandler Old = std::move(Handler());
  Handler() = std::move(NewHandler);
  return Old;
}

bool ConfirmWarning(const QString& Text) {
  return Show(WarningTitle, Text, true);
}

bool ConfirmWarningFmt(const QString& Format, const TArgs& Args) {
  return Show(WarningTitle, FormatText(Format, Args), true);
}

// The name goes in as an argument, not as part of the format, so a percent sign in it is shown as
// it is.
bool ConfirmDelete(const QString& Name) {
  return ConfirmWarningFmt(QStringLiteral("Удалить «%s»?"), {Name});
}

bool ShowError(const QString& Text) {
  return Show(ErrorTitle, Text, false);
}

void ShowInformation(const QString& Text) {
  Show(QStringLiteral("Сообщение"), Text, false, true);
}

bool ShowErrorFmt(const QString& Format, const TArgs& Args) {
  return Show(ErrorTitle, FormatText(Format, Args), false);
}

void ShowException(const std::exception& Error) {
  // Only the program's own Exception has a separate Detail; other exceptions show their what()
  // text, read as UTF-8.
  const auto* Own = dynamic_cast<const Exception*>(&Error);
  const QString Text = Own ? Own->Message() : QString::fromUtf8(Error.what());
  // What the engine itself said is for the log, never for the box.
  if (Own && !Own->Detail().isEmpty()) {
    try {
      WriteAppLog(Text + QLatin1Char('\n') + Own->Detail());
    } catch (const std::exception&) {
      // Without a log the user is still told.
    }
  }
  const QString Title = QCoreApplication::applicationName().isEmpty()
                            ? QStringLiteral("Vantorix")
                            : QCoreApplication::applicationName();
  Show(Title, Text, false);
}

// Catches what derives from std::exception; anything else thrown passes through to the caller.
void Guard(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const std::exception& E) {
    ShowException(E);
  }
}

namespace {

// The file dialog's kinds of entries ("Folder", "%1 File") moved in Qt 6 to
// the icon provider, whose context the distribution's translations lack;
// the file dialog's own context has the same words, which are asked for.
class TFileKindTranslator : public QTranslator {
public:
  // Base is borrowed, not owned, and must live as long as this translator; InstallQtTranslations
  // gives both the application as parent.
  TFileKindTranslator(QTranslator* Base, QObject* Parent) : QTranslator(Parent), FBase(Base) {}
  QString translate(const char* Context, const char* Source, const char* Disambiguation,
                    int N) const override {
    if (qstrcmp(Context, "QAbstractFileIconProvider") != 0 &&
        qstrcmp(Context, "QFileIconProvider") != 0)
      return QString();
    return FBase->translate("QFileDialog", Source, Disambiguation, N);
  }
  // Nothing is loaded into this object itself, so the base class would report it as empty.
  bool isEmpty() const override { return false; }

private:
  QTranslator* FBase;
};

} // namespace

bool InstallQtTranslations() {
  static QTranslator* Installed = nullptr;
  if (Installed) return true;
  auto* Translator = new QTranslator(QCoreApplication::instance());
  if (!Translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete Translator;
    return false;
  }
  QCoreApplication::installTranslator(Translator);
  // Qt asks the translator installed last first, so this one sees the icon provider's texts before
  // the base translation does.
  QCoreApplication::installTranslator(
      new TFileKindTranslator(Translator, QCoreApplication::instance()));
  // Set only after success: a failed load can be tried again, while later calls return at once and
  // install nothing twice.
  Installed = Translator;
  return true;
}

// Works through the format once, taking one argument per specifier in the order
// %[-][width][.precision]type. For example "%-6.3d" with 7 gives "007" followed by three spaces.
// Too few arguments or an unknown type letter throw EConvertError; surplus arguments are ignored.
QString FormatText(const QString& Format, const TArgs& Args) {
  QString R;
  int Next = 0;
  for (qsizetype I = 0; I < Format.size(); ++I) {
    const QChar C = Format.at(I);
    // A percent sign at the very end has no specifier and is kept as text.
    if (C != u'%' || I + 1 >= Format.size()) {
      R += C;
      continue;
    }
    if (Format.at(I + 1) == u'%') {
      R += u'%';
      ++I;
      continue;
    }
    qsizetype J = I + 1;
    bool Left = false;
    if (J < Format.size() && Format.at(J) == u'-') {
      Left = true;
      ++J;
    }
    // -1 means no precision was given, which differs from an explicit 0: "%.0s" gives an empty
    // text, "%s" the whole one. A leading zero in the width is just a digit, so "%05d" with 42
    // pads with spaces.
    int Width = 0, Precision = -1;
    while (J < Format.size() && Format.at(J).isDigit())
      Width = Width * 10 + Format.at(J++).digitValue();
    if (J < Format.size() && Format.at(J) == u'.') {
      Precision = 0;
      ++J;
      while (J < Format.size() && Format.at(J).isDigit())
        Precision = Precision * 10 + Format.at(J++).digitValue();
    }
    // The text ended before a type letter, so the unfinished specifier is copied as it stands and
    // takes no argument.
    if (J >= Format.size()) {
      R += Format.mid(I);
      break;
    }
    const QChar Type = Format.at(J).toLower();
    if (Next >= Args.size())
      throw EConvertError(QStringLiteral("Формат «%1» требует больше аргументов.").arg(Format));
    const QVariant V = Args[Next++].Value();
    QString Piece;
    switch (Type.unicode()) {
    case 'd':
      Piece = QString::number(V.toLongLong());
      if (Precision > 0) Piece = Piece.rightJustified(Precision, u'0');
      break;
    case 'x':
      Piece = QString::number(V.toLongLong(), 16).toUpper();
      if (Precision > 0) Piece = Piece.rightJustified(Precision, u'0');
      break;
    case 's':
      Piece = V.toString();
      // For text the precision is a maximum length: "%.3s" turns "Vantorix" into "Van".
      if (Precision >= 0) Piece = Piece.left(Precision);
      break;
    case 'f':
    case 'n':
    case 'm': {
      // Numbers and money in the conventions of the user's locale, as the
      // rest of the desktop writes them.
      const double D = V.metaType() == QMetaType::fromType<TCurrency>()
                           ? V.value<TCurrency>().ToDouble()
                           : V.toDouble();
      QLocale Locale;
      if (Type == u'm') {
        Piece = Locale.toCurrencyString(D, Locale.currencySymbol(), Precision >= 0 ? Precision : 2);
      } else {
        // This is the only difference between the two: "%n" keeps the locale's thousands
        // separators and "%f" drops them. Both use two decimals unless told otherwise.
        if (Type == u'f') Locale.setNumberOptions(QLocale::OmitGroupSeparator);
        Piece = Locale.toString(D, 'f', Precision >= 0 ? Precision : 2);
      }
      break;
    }
    default:
      throw EConvertError(QStringLiteral("Формат «%1» неверен.").arg(Format));
    }
    // The width is a minimum: a longer piece is never cut.
    if (Piece.size() < Width)
      Piece = Left ? Piece.leftJustified(Width) : Piece.rightJustified(Width);
    R += Piece;
    // J stands on the type letter, and the loop's own step moves past it.
    I = J;
  }
  return R;
}
