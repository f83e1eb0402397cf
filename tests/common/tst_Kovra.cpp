// The in-house units without a database: messages, log, version keys,
// program files, the installed-programs entry and update signatures.
#include "InstallSettings.h"
#include "KovraDialog.h"
#include "KovraLog.h"
#include "KovraRegistry.h"
#include "KovraReports.h"
#include "KovraString.h"
#include "KovraUpdate.h"
#include "KovraVersionInfo.h"
#include "ProgramFile.h"
#include "VersionKey.h"
#include "QtPrinters.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

TEST(KovraDialog, BoxesGoThroughTheHandler) {
  QList<TMessage> Shown;
  bool Answer = false;
  // The handler holds references to Shown and Answer, so changing Answer between calls changes
  // what the next box returns.
  const TMessageHandler Old = SetMessageHandler([&](const TMessage& M) {
    Shown.append(M);
    return Answer;
  });
  EXPECT_FALSE(ConfirmDelete(QStringLiteral("Монитор")));
  Answer = true;
  EXPECT_TRUE(ConfirmWarning(QStringLiteral("Продолжить?")));
  Answer = false;
  EXPECT_TRUE(ShowErrorFmt(QStringLiteral("Сначала нужно удалить %s\rкомпонента \"%s\""),
                           {QStringLiteral("Программы"), QStringLiteral("ПК-1")}))
      << "an error box always yields true";
  // Put back before the first ASSERT, which leaves the function on failure and would otherwise
  // leave a handler referring to dead locals.
  SetMessageHandler(Old);
  ASSERT_EQ(Shown.size(), 3);
  EXPECT_EQ(Shown[0].Title, QStringLiteral("Предупреждение"));
  EXPECT_EQ(Shown[0].Text, QStringLiteral("Удалить «Монитор»?"));
  EXPECT_TRUE(Shown[0].Confirmation);
  EXPECT_EQ(Shown[2].Title, QStringLiteral("Ошибка"));
  EXPECT_EQ(Shown[2].Text, QStringLiteral("Сначала нужно удалить Программы\rкомпонента \"ПК-1\""));
  EXPECT_FALSE(Shown[2].Confirmation);
}

namespace {

// Puts the default locale back however the case ends.
struct TLocaleGuard {
  // A default-constructed QLocale copies the current default, so the guard must be created before
  // the case calls setDefault.
  QLocale Saved;
  ~TLocaleGuard() { QLocale::setDefault(Saved); }
};

} // namespace

TEST(KovraDialog, FormatLikeThePlatform) {
  const TLocaleGuard Locale;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  // TCurrency counts ten-thousandths: raw 123456700 is 12345.67. The carriage returns pass through
  // untouched, and the group and currency separators are no-break spaces.
  EXPECT_EQ(FormatText(QStringLiteral("Удалить: %d\r%s от %s\rсумма %m?"),
                       {42, QStringLiteral("Накладная 7"), QStringLiteral("05.03.2024"),
                        TCurrency::FromRaw(123456700)}),
            QStringLiteral("Удалить: 42\rНакладная 7 от 05.03.2024\rсумма 12\u00A0345,67\u00A0"
                           "₽?"));
  // Width 5 pads 2,3 with two spaces on the left, the minus sign pads 7 on the right, 255 turns
  // into upper-case FF, and precision 3 cuts the text to abc. 2.25 is exact in binary, so 2,3
  // shows that halves round up.
  EXPECT_EQ(FormatText(QStringLiteral("%5.1f|%-4d|%x|%.3s|100%%"),
                       {2.25, 7, 255, QStringLiteral("abcdef")}),
            QStringLiteral("  2,3|7   |FF|abc|100%"));
  // Two placeholders with one argument must throw rather than leave a gap in the text.
  EXPECT_THROW(FormatText(QStringLiteral("%s and %s"), {QStringLiteral("one")}), EConvertError);
  // Numbers and money follow the user's locale.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // The same raw amount as above now takes the dollar sign in front, and %n gives 1234.5 grouping
  // and two decimals.
  EXPECT_EQ(FormatText(QStringLiteral("%m|%n|%.1f"), {TCurrency::FromRaw(123456700), 1234.5, 2.25}),
            QStringLiteral("$12,345.67|1,234.50|2.3"));
}

TEST(KovraDialog, StandardButtonsSpeakRussian) {
  // An ASSERT, since without the loaded translations the button texts below would stay English and
  // fail for a misleading reason.
  ASSERT_TRUE(InstallQtTranslations()) << "Qt's Russian translations (qt6-translations-l10n)";
  QDialogButtonBox Box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
  EXPECT_EQ(Box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
  // The ampersand marks the keyboard shortcut and its place depends on the translation, so it is
  // dropped before comparing.
  EXPECT_EQ(Box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
            QStringLiteral("Да"));
  // The file dialog's kind of a folder.
  QTemporaryDir Dir;
  EXPECT_EQ(QFileIconProvider().type(QFileInfo(Dir.path())), QStringLiteral("Папка"));
}

TEST(KovraLog, EntriesAndTheDaysHeader) {
  const TLocaleGuard Locale;
  // The log name outlives the case, so this guard clears it even when an ASSERT leaves early;
  // otherwise later entries would go to a deleted folder.
  struct TLogGuard {
    ~TLogGuard() { SetLogFileName(QString()); }
  } const Log;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("Vantorix241214.log"));
  QCoreApplication::setApplicationName(QStringLiteral("Vantorix"));
  SetLogFileName(Name);
  WriteAppLog(QStringLiteral("первая запись"));
  WriteAppLog(QStringLiteral("вторая"));
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::ReadOnly));
  // Eight pieces: the header, then an empty line, a rule and the text for each of two entries, and
  // an empty piece after the last line break.
  const QStringList Lines = QString::fromUtf8(F.readAll()).split(QStringLiteral("\r\n"));
  ASSERT_EQ(Lines.size(), 8) << Lines.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(Lines[0], QStringLiteral("Журнал приложения Vantorix ") +
                          QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
  // A rule is the time, a space, a closing bracket and seventy hyphens. The hour may have one
  // digit, the minutes and seconds have two.
  const QRegularExpression Rule(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d \\]-{70}$"));
  EXPECT_EQ(Lines[1], QString());
  EXPECT_TRUE(Rule.match(Lines[2]).hasMatch()) << Lines[2].toStdString();
  EXPECT_EQ(Lines[3], QStringLiteral("первая запись"));
  EXPECT_EQ(Lines[4], QString()) << "no second header";
  EXPECT_TRUE(Rule.match(Lines[5]).hasMatch());
  EXPECT_EQ(Lines[6], QStringLiteral("вторая"));

  // A file from an earlier run of the same day is continued.
  const QString Earlier = Dir.filePath(QStringLiteral("earlier.log"));
  QFile E(Earlier);
  ASSERT_TRUE(E.open(QIODevice::WriteOnly));
  // The header here has a fixed past date, so the count of 1 below shows that existing content is
  // enough to keep a new header out, whatever its date.
  E.write("Журнал приложения Vantorix 14.12.2024\r\n");
  E.close();
  SetLogFileName(Earlier);
  WriteAppLog(QStringLiteral("ещё"));
  ASSERT_TRUE(E.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(E.readAll()).count(QStringLiteral("Журнал приложения")), 1);

  // The parent folders do not exist; the writer must report this by an exception and not drop the
  // entry silently.
  SetLogFileName(Dir.filePath(QStringLiteral("no/such/folder/x.log")));
  EXPECT_THROW(WriteAppLog(QStringLiteral("x")), Exception);

  // Another user's locale: its own short date and long time.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // A fresh file is needed, because the header with its date is written only when the file is
  // started.
  const QString American = Dir.filePath(QStringLiteral("american.log"));
  SetLogFileName(American);
  WriteAppLog(QStringLiteral("entry"));
  QFile A(American);
  ASSERT_TRUE(A.open(QIODevice::ReadOnly));
  const QStringList US = QString::fromUtf8(A.readAll()).split(QStringLiteral("\r\n"));
  // Guards the indexes 0 and 2 used below; a shorter list would be read out of bounds.
  ASSERT_GE(US.size(), 3);
  EXPECT_EQ(US[0], QStringLiteral("Журнал приложения Vantorix ") +
                       QDate::currentDate().toString(QStringLiteral("M/d/yy")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d [AP]M \\]-{70}$"))
                  .match(US[2])
                  .hasMatch())
      << US[2].toStdString();
}

TEST(KovraVersionInfo, KeysFromVersionTexts) {
  const struct {
    const char* Text;
    const char* Key;
  } Cases[] = {{"8.42.33.694", "8.33.04200694"}, {"1.0.0.12", "1.0.00000012"},
               {"0.0.0.0", "0.0.00000000"},      {"1.2.3.1234567", "1.3.00212345"},
               {"1.1234.5.6", "1.5.123400006"},  {"a.b.c.d", "0.0.00000000"},
               {"7.1", "7.0.00100000"}};
  for (const auto& C : Cases)
    EXPECT_EQ(FormatVersionKey(QString::fromLatin1(C.Text)), QString::fromLatin1(C.Key)) << C.Text;
}

TEST(KovraVersionInfo, OurProgramFilesCarryTheirVersion) {
  const QString Program = QStringLiteral(VX_PROGRAM_FILE);
  EXPECT_EQ(ProgramFile::FileVersion(Program), QStringLiteral(VX_PROJECT_VERSION));
  EXPECT_EQ(GetFileVersionKey(Program), FormatVersionKey(QStringLiteral(VX_PROJECT_VERSION)));
  const QDateTime Built = ProgramFile::BuildStamp(Program);
  ASSERT_TRUE(Built.isValid()) << "stamped at its link";
  // With SOURCE_DATE_EPOCH set, the stamp may be a fixed moment unrelated to the file's time, so
  // the window is checked only without it.
  if (qEnvironmentVariableIsEmpty("SOURCE_DATE_EPOCH")) {
    // Stamped right after linking, so no later than its last change and not
    // long before: the time it was built, not when the build was configured.
    const QDateTime Changed = QFileInfo(Program).lastModified();
    // The stamp may lie up to one second after the file time and up to 300 seconds before it,
    // which leaves room for rounding and a slow link.
    EXPECT_LE(Built, Changed.addSecs(1));
    EXPECT_GE(Built, Changed.addSecs(-300));
  }
  // This test program carries the note too.
  EXPECT_EQ(GetFileVersionText(false), QStringLiteral(VX_PROJECT_VERSION));
  // The asterisk stands for the running program, and the flag true asks for the key form where
  // false gave the dotted version.
  EXPECT_EQ(GetFileVersionKey(QStringLiteral("*")), GetFileVersionText(true));
  EXPECT_EQ(VersionWithDate(QStringLiteral("Версия "), true),
            QStringLiteral("Версия ") + GetFileVersionText(true) + QStringLiteral(" от ") +
                GetBuildDate(QStringLiteral("*")).toString(QStringLiteral("dd.MM.yyyy")));
  QTemporaryDir Dir;
  const QString Plain = Dir.filePath(QStringLiteral("plain.bin"));
  QFile F(Plain);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("no version here");
  F.close();
  // A file without version data and a missing file give the same zero key, so callers cannot tell
  // the two apart by it.
  EXPECT_EQ(GetFileVersionKey(Plain), QStringLiteral("0.0.00000000"));
  EXPECT_EQ(GetFileVersionKey(Dir.filePath(QStringLiteral("missing"))),
            QStringLiteral("0.0.00000000"));
}

namespace {

// A small Windows program image: MS-DOS header, PE header, an optional
// header of the given size, and one ".rsrc" section holding the root
// resource directory (with its time stamp) and, when given, a version
// resource with StringFileInfo\040904E4\FileVersion.
class TPeWriter {
public:
  // The headers fill exactly 0x200 bytes and the section data follows, which is why the raw data
  // offset written below is 0x200. The section entry takes 40 bytes after the optional header, so
  // OptionalSize may be at most 320 before it runs past the header area.
  QByteArray Build(quint32 Stamp, const QString& FileVersion, int OptionalSize = 224) {
    QByteArray Rsrc = Resources(Stamp, FileVersion);
    QByteArray D(0x200, '\0');
    D[0] = 'M';
    D[1] = 'Z';
    // Offset 60 holds the position of the PE signature; a reader has to follow it and not assume a
    // fixed place.
    Put32(D, 60, 0x80);
    D.replace(0x80, 4, QByteArray("PE\0\0", 4));
    // The file header starts at 0x84, right after the four signature bytes: the machine first,
    // then the section count, and at 0x94 the size of the optional header.
    Put16(D, 0x84, 0x14c);
    Put16(D, 0x86, 1);
    Put16(D, 0x94, quint16(OptionalSize));
    // The section table comes after the 20-byte file header, ending at 0x98, and the optional
    // header: 0x178 for 224 bytes, 0x188 for 240.
    const int Section = 0x98 + OptionalSize;
    D.replace(Section, 8, QByteArray(".rsrc\0\0\0", 8));
    Put32(D, Section + 8, quint32(Rsrc.size()));
    // The virtual address 0x1000 differs from the file offset 0x200, so a reader that skips the
    // translation between them lands in the wrong place.
    Put32(D, Section + 12, 0x1000);
    Put32(D, Section + 16, quint32(Rsrc.size()));
    Put32(D, Section + 20, 0x200);
    return D + Rsrc;
  }

private:
  // Writes straight into the buffer without a bounds check, so the array must already reach At +
  // 2; Put32 likewise needs At + 4.
  static void Put16(QByteArray& D, int At, quint16 V) { qToLittleEndian(V, D.data() + At); }
  static void Put32(QByteArray& D, int At, quint32 V) { qToLittleEndian(V, D.data() + At); }
  // Padding is counted from the start of the given array. It stays right after nesting because a
  // block is placed inside its parent at a multiple of four.
  static void Align(QByteArray& D) {
    while (D.size() % 4)
      D.append('\0');
  }
  // Builds one node of the version tree: length, value length and type, then the key, the value
  // and the children, with the value and the children each starting on a four-byte boundary.
  static QByteArray Block(const QString& Key, quint16 Type, const QByteArray& Value,
                          quint16 ValueLength, const QByteArray& Children) {
    // Six bytes are held back for the three header numbers, since the total length is known only
    // once the children are in.
    QByteArray B(6, '\0');
    for (QChar C : Key) {
      B.append(char(C.unicode() & 0xff));
      B.append(char(C.unicode() >> 8));
    }
    // The two zero bytes end the UTF-16 key. For FileVersion that makes 6 + 22 + 2 = 30 bytes,
    // which Align brings to 32.
    B.append(2, '\0');
    Align(B);
    B.append(Value);
    Align(B);
    B.append(Children);
    // The length takes in padding and children, so this must come after the last append.
    Put16(B, 0, quint16(B.size()));
    Put16(B, 2, ValueLength);
    Put16(B, 4, Type);
    return B;
  }
  static QByteArray Utf16(const QString& S) {
    QByteArray B;
    for (QChar C : S) {
      B.append(char(C.unicode() & 0xff));
      B.append(char(C.unicode() >> 8));
    }
    // The terminating zero is part of the value and is counted in its length.
    return B + QByteArray(2, '\0');
  }
  // Offsets inside the directories are relative to the start of this array, while the data entry
  // holds a virtual address. The fixed numbers below therefore depend on the order of the appends.
  QByteArray Resources(quint32 Stamp, const QString& FileVersion) {
    QByteArray R(16, '\0');
    // The root directory's time stamp is the build date the tests expect to read back.
    Put32(R, 4, Stamp);
    // Without a version, the root directory stands alone with no entries, so the stamp can be
    // tested apart from the version.
    if (FileVersion.isEmpty()) return R;
    // Three directory levels (type 16, name 1, language 0x409) and the data entry.
    Put16(R, 14, 1);
    // The layout that results: root directory at 0 and its entry at 16, second directory at 24
    // with its entry at 40, third at 48 with its entry at 64, data entry at 72, version block at
    // 88.
    R.append(QByteArray(8, '\0'));
    Put32(R, 16, 16);
    // The high bit says that the offset leads to another directory. The entry at 64 lacks it, so
    // its offset 72 leads to the data entry.
    Put32(R, 20, 0x80000000u | 24);
    R.append(QByteArray(16 + 8, '\0'));
    Put16(R, 24 + 14, 1);
    Put32(R, 40, 1);
    Put32(R, 44, 0x80000000u | 48);
    R.append(QByteArray(16 + 8, '\0'));
    Put16(R, 48 + 14, 1);
    Put32(R, 64, 0x409);
    Put32(R, 68, 72);
    R.append(QByteArray(16, '\0'));
    const QByteArray Text = Utf16(FileVersion);
    const QByteArray String =
        Block(QStringLiteral("FileVersion"), 1, Text, quint16(Text.size() / 2), {});
    const QByteArray Table = Block(QStringLiteral("040904E4"), 1, {}, 0, String);
    const QByteArray FileInfo = Block(QStringLiteral("StringFileInfo"), 1, {}, 0, Table);
    // The fixed part has its usual 52 bytes but holds just ones, without the signature of real
    // fixed version data. The expected versions can thus come only from the FileVersion string.
    const QByteArray Root =
        Block(QStringLiteral("VS_VERSION_INFO"), 0, QByteArray(52, '\x01'), 52, FileInfo);
    Align(R);
    // A virtual address, so the section's 0x1000 is added: with the block at 88 this gives 0x1058.
    // R must be aligned first and Root appended afterwards, or the address would be off.
    Put32(R, 72, 0x1000 + quint32(R.size()));
    Put32(R, 76, quint32(Root.size()));
    return R + Root;
  }
};

// Packs a date in the MS-DOS manner, with the year counted from 1980 and seconds in steps of two:
// 2015 is stored as 35 and 30 seconds as 15. An odd second loses one, so the cases use even ones.
// Values are not masked, so one that is too large spills into the field above.
quint32 DosStamp(int Y, int M, int D, int H, int Mi, int S) {
  return quint32(Y - 1980) << 25 | quint32(M) << 21 | quint32(D) << 16 | quint32(H) << 11 |
         quint32(Mi) << 5 | quint32(S / 2);
}

// The file is closed when F goes out of scope, so the data is written out before the caller gets
// the path.
QString Write(const QTemporaryDir& Dir, const char* Name, const QByteArray& Data) {
  const QString Path = Dir.filePath(QLatin1String(Name));
  QFile F(Path);
  F.open(QIODevice::WriteOnly);
  F.write(Data);
  return Path;
}

} // namespace

TEST(KovraVersionInfo, WindowsProgramFiles) {
  QTemporaryDir Dir;
  TPeWriter Pe;
  const QString Full = Write(
      Dir, "full.exe", Pe.Build(DosStamp(2015, 7, 24, 10, 20, 30), QStringLiteral("8.42.33.694")));
  EXPECT_EQ(GetFileVersionKey(Full), QStringLiteral("8.33.04200694"));
  EXPECT_EQ(GetBuildDate(Full), QDateTime(QDate(2015, 7, 24), QTime(10, 20, 30)));
  // An optional header of 240 bytes moves the section table 16 bytes further on, which a reader
  // that assumes 224 would miss.
  const QString Wide = Write(
      Dir, "wide.exe", Pe.Build(DosStamp(2020, 1, 2, 3, 4, 6), QStringLiteral("1.0.0.12"), 240));
  EXPECT_EQ(GetFileVersionKey(Wide), QStringLiteral("1.0.00000012")) << "a 64-bit optional header";
  EXPECT_EQ(GetBuildDate(Wide).date(), QDate(2020, 1, 2));

  const QDateTime Modified(QDate(2019, 5, 6), QTime(7, 8, 9));
  // Zero stands for no stamp. In the other, day 40 overflows its five bits: it reads as 8, and its
  // excess bit falls on a month bit already set in 13, so the month stays 13 and the date is
  // invalid.
  for (const auto& [Name, Stamp] :
       {std::pair{"zero.exe", 0u}, std::pair{"bad.exe", DosStamp(2001, 13, 40, 0, 0, 0)}}) {
    const QString Path = Write(Dir, Name, Pe.Build(Stamp, QString()));
    // Qt sets a file time only on an open file, and it is closed again before the date is read.
    QFile F(Path);
    F.open(QIODevice::ReadWrite);
    F.setFileTime(Modified, QFileDevice::FileModificationTime);
    F.close();
    EXPECT_EQ(GetBuildDate(Path), Modified) << Name << ": the modification time stands in";
    EXPECT_EQ(GetFileVersionKey(Path), QStringLiteral("0.0.00000000"));
  }
}

TEST(KovraRegistry, TheEntryIsWrittenOnlyForANewerVersion) {
  QTemporaryDir Dir;
  // Moves the system-wide settings to a temporary folder, so the case neither reads nor changes
  // the machine's own entry. It has to precede the first access.
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, Dir.path());
  QCoreApplication::setApplicationName(QStringLiteral("Vantorix"));
  const QString Key = GetFileVersionText(true);
  EXPECT_EQ(GetUninstallValue(1), QVariant(QString())) << "a missing entry reads as empty";
  // Value 2 has no default, unlike value 1, which reads as an empty string when nothing is stored.
  EXPECT_FALSE(GetUninstallValue(2).isValid());
  RegisterUninstallInfo();
  EXPECT_EQ(GetUninstallValue(1).toString(), Key);
  EXPECT_EQ(GetUninstallValue(0).toString(),
            QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
  // Opens the same store independently of the functions under test, so the names and the path of
  // the entry are checked too.
  QSettings S(QSettings::SystemScope, QStringLiteral("Quillon Studio"), QStringLiteral("Vantorix"));
  const QString Entry =
      QStringLiteral("SOFTWARE/Microsoft/Windows/CurrentVersion/Uninstall/Vantorix/");
  EXPECT_EQ(S.value(Entry + QStringLiteral("Publisher")).toString(),
            QStringLiteral("Quillon Studio"));
  EXPECT_EQ(S.value(Entry + QStringLiteral("DisplayName")).toString(), QStringLiteral("Vantorix"));
  EXPECT_EQ(S.value(Entry + QStringLiteral("DisplayVersion")).toString(), Key)
      << "where the version check reads it";

  // A version above the program's own, with an old date beside it. If the entry were rewritten,
  // both the version and the date would show it.
  S.setValue(Entry + QStringLiteral("DisplayVersion"), QStringLiteral("99.0.00000000"));
  S.setValue(Entry + QStringLiteral("InstallDate"), QStringLiteral("20200101"));
  // Writes both values out now, so that the next call does not depend on when S would save them by
  // itself.
  S.sync();
  RegisterUninstallInfo();
  EXPECT_EQ(GetUninstallValue(1).toString(), QStringLiteral("99.0.00000000"))
      << "a newer registration stays";
  EXPECT_EQ(GetUninstallValue(0).toString(), QStringLiteral("20200101"));
}

TEST(KovraRegistry, WithoutTheRightToWriteNothingHappens) {
  // A place no one can write to, whatever the rights: below a device file.
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope,
                     QStringLiteral("/dev/null/system"));
  // An invalid value here, against the empty string for a missing entry in a writable place:
  // callers can tell no rights from no entry.
  EXPECT_FALSE(GetUninstallValue(1).isValid()) << "no right to write: unassigned";
  EXPECT_NO_THROW(RegisterUninstallInfo());
  // The settings path belongs to the whole process, so it is moved off the device file before the
  // case ends.
  QTemporaryDir Dir;
  QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, Dir.path());
}

TEST(KovraUpdate, OnlyTheAdministratorsSignatureOfThisProgramPasses) {
  // A new key pair on every run, so nothing in the case depends on a stored key.
  const QByteArray Private = GeneratePrivateKey();
  const QString Public = PublicKeyOf(Private);
  // The literal is split because a hex escape takes in every hex digit that follows, and the E of
  // ELF is one.
  const QByteArray Program = "\x7f"
                             "ELF the program";
  const QString Key = QStringLiteral("2.0.00000001");
  const TProgramStamp Stamp = TProgramStamp::Of(Key, Program);
  // The name is derived from the key: a version key gives the main program's name, while update,
  // which is no version, serves as its own name.
  EXPECT_EQ(Stamp.Name, QStringLiteral("Vantorix"));
  EXPECT_EQ(TProgramStamp::Of(QStringLiteral("update"), Program).Name, QStringLiteral("update"));
  const QByteArray Signature = SignProgram(Stamp, Private);
  QString Why;
  EXPECT_TRUE(VerifyProgramSignature(Stamp, Signature, Public, Why)) << Why.toStdString();
  // The signature covers the name, the key and the digest together. The last entry changes the
  // name alone and keeps the other two, so a signature over the bytes only would let it through.
  const struct {
    const char* Case;
    TProgramStamp Other;
  } Others[] = {
      {"other bytes", TProgramStamp::Of(Key, Program + "x")},
      {"another key", TProgramStamp::Of(QStringLiteral("3.0.00000001"), Program)},
      {"the updater's row", TProgramStamp::Of(QStringLiteral("update"), Program)},
      {"another name", {QStringLiteral("load"), Key, Stamp.Digest}},
  };
  for (const auto& O : Others)
    EXPECT_FALSE(VerifyProgramSignature(O.Other, Signature, Public, Why)) << O.Case;
  // An intact signature must still fail against the public half of a different pair.
  EXPECT_FALSE(VerifyProgramSignature(Stamp, Signature, PublicKeyOf(GeneratePrivateKey()), Why));
  EXPECT_FALSE(VerifyProgramSignature(Stamp, QByteArray(), Public, Why));
  EXPECT_TRUE(Why.contains(QStringLiteral("не подписана")));
  // One byte short of the 64 a signature has; the reason must differ from that for an empty
  // signature, as the two call for different action.
  EXPECT_FALSE(VerifyProgramSignature(Stamp, Signature.left(63), Public, Why));
  EXPECT_TRUE(Why.contains(QStringLiteral("повреждена"))) << "cut short is damaged, not unsigned";
  // With no public key the reason names the setting to fill in, and when a settings path is
  // passed, that file as well.
  EXPECT_FALSE(VerifyProgramSignature(Stamp, Signature, QString(), Why));
  EXPECT_TRUE(Why.contains(QStringLiteral("PublicKey")));
  EXPECT_FALSE(VerifyProgramSignature(Stamp, Signature, QString(), Why,
                                      QStringLiteral("/etc/vantorix/site.ini")));
  EXPECT_TRUE(Why.contains(QStringLiteral("/etc/vantorix/site.ini"))) << Why.toStdString();
  EXPECT_THROW(SignProgram(Stamp, "not a key"), Exception);
}

TEST(VersionKey, ComparedNumberByNumber) {
  // Parts are compared as numbers: as text, 10.0 would sort before 9.99 and 1.10 before 1.2. A
  // missing part counts as zero, so 8.33 equals 8.33.00000000.
  const struct {
    const char *A, *B;
    int Order;
  } Cases[] = {{"8.33.04200694", "8.33.04200694", 0}, {"8.33.04200694", "8.33.04200695", -1},
               {"10.0.00000000", "9.99.99999999", 1},  {"8.33", "8.33.00000000", 0},
               {"1.2.00000003", "1.10.00000000", -1}};
  for (const auto& C : Cases) {
    EXPECT_EQ(VersionKey::Compare(QLatin1String(C.A), QLatin1String(C.B)), C.Order)
        << C.A << " " << C.B;
    // The swapped call must give the opposite sign, which catches a comparison that looks at one
    // side only.
    EXPECT_EQ(VersionKey::Compare(QLatin1String(C.B), QLatin1String(C.A)), -C.Order);
  }
  for (const char* Key : {"1.0.00000001", "8.33.04200694"})
    EXPECT_TRUE(VersionKey::IsVersion(QLatin1String(Key))) << Key;
  // The all-zero key is refused as well, since it is what a file without version data yields.
  for (const char* Key : {"update", "", "0.0.00000000", "1.x.2", "1..2"})
    EXPECT_FALSE(VersionKey::IsVersion(QLatin1String(Key))) << Key;
}

TEST(KovraReports, WithoutABrowserOpenerTheUserIsTold) {
  QList<TMessage> Shown;
  const TMessageHandler Old = SetMessageHandler([&](const TMessage& M) {
    Shown.append(M);
    return true;
  });
  QTemporaryDir Empty;
  const QByteArray Path = qgetenv("PATH");
  // PATH points to an empty folder so that no opener can be found, even on a machine that has one.
  qputenv("PATH", Empty.path().toUtf8());
  OpenAddress(QStringLiteral("http://reports/ReportServer/x"));
  // Both PATH and the handler belong to the whole process and are restored before the ASSERT,
  // which could leave early.
  qputenv("PATH", Path);
  SetMessageHandler(Old);
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_TRUE(Shown[0].Text.contains(QStringLiteral("xdg-open")));
  EXPECT_TRUE(Shown[0].Text.contains(QStringLiteral("http://reports/ReportServer/x")));
}

TEST(KovraString, PasswordsAreDistinctCharactersOfTheirAlphabet) {
  // Mode 3 gives four digits whatever length is asked. Lengths 21 and 50 equal the size of their
  // alphabets, so each character must appear once, and a zero or negative length in the other
  // modes gives an empty password.
  struct {
    int Length, Mode;
    const char* Alphabet;
    int Size;
  } Cases[] = {
      {8, 0, "23456789ABCDEFGHJKLMNPRSTUVXY", 8},
      {4, 3, "23456789", 4},
      {9, 3, "23456789", 4},
      {0, 3, "23456789", 4},
      {21, 1, "abcdefghkmnprstuvwxyz", 21},
      {50, 2, "23456789ABCDEFGHJKLMNPRSTUVXYZabcdefghkmnprstuvwxy", 50},
      {0, 0, "", 0},
      {-3, 2, "", 0},
  };
  for (const auto& C : Cases) {
    const QString P = GeneratePassword(C.Length, C.Mode);
    EXPECT_EQ(P.size(), C.Size) << C.Length << " " << C.Mode;
    const QString Alphabet = QString::fromLatin1(C.Alphabet);
    for (qsizetype I = 0; I < P.size(); ++I) {
      EXPECT_TRUE(Alphabet.contains(P[I])) << P.toStdString();
      EXPECT_EQ(P.indexOf(P[I]), I) << "repeated in " << P.toStdString();
    }
  }
  // Drawn afresh each time, from every part of the alphabet at every place.
  EXPECT_NE(GeneratePassword(8, 0), GeneratePassword(8, 0));
  // Collects pairs of place and character, such as 2 followed by 7. Four places and eight digits
  // make 32 pairs, and 2000 rounds make a missing one practically impossible unless the draw is
  // skewed.
  QSet<QString> Seen;
  for (int Round = 0; Round < 2000; ++Round) {
    const QString P = GeneratePassword(4, 3);
    for (qsizetype I = 0; I < P.size(); ++I)
      Seen.insert(QString::number(I) + P[I]);
  }
  EXPECT_EQ(Seen.size(), 4 * 8);
}

// Relative paths of the settings file are the file's folder's, whatever the
// working folder; absolute ones and a server's host stay as written.
TEST(InstallSettings, RelativePathsAreTakenFromTheSettingsFolder) {
  QTemporaryDir Folder, Elsewhere;
  const QString Ini = Folder.filePath(QStringLiteral("conf/Vantorix.ini"));
  QDir().mkpath(QFileInfo(Ini).path());
  const QString Was = QDir::currentPath();
  // With the working folder somewhere else, a path resolved against it by mistake would differ
  // from the expected one.
  QDir::setCurrent(Elsewhere.path());
  // Each call replaces the whole file, so no key of an earlier text carries over, and the file is
  // closed on return, before Load reads it.
  auto Write = [&](const QByteArray& Text) {
    QFile F(Ini);
    F.open(QIODevice::WriteOnly | QIODevice::Truncate);
    F.write(Text);
  };
  const QString Conf = QFileInfo(Ini).absolutePath();
  Write("[Database]\nDataSource=data/reg.db\n[Secrets]\nKeyFile=keys/vx.key\n");
  // The detour through the parent folder must vanish from the results, which are compared with the
  // clean absolute path.
  TInstallSettings S = TInstallSettings::Load(QStringLiteral("conf/../conf/Vantorix.ini")
                                                  .prepend(Folder.path() + u'/'));
  EXPECT_EQ(S.DataSource, Conf + QStringLiteral("/data/reg.db"));
  EXPECT_EQ(S.SecretKeyPath(), Conf + QStringLiteral("/keys/vx.key"));
  Write("[Database]\nDataSource=reg.db\n");
  S = TInstallSettings::Load(Ini);
  // No KeyFile is set, so the path is derived from the resolved database path with .key added.
  EXPECT_EQ(S.SecretKeyPath(), Conf + QStringLiteral("/reg.db.key")) << "beside the database";
  Write("[Database]\nEngine=PostgreSQL\nDataSource=dbhost:5432\n[Secrets]\nKeyFile=/etc/vx.key\n");
  S = TInstallSettings::Load(Ini);
  EXPECT_TRUE(S.Error.isEmpty()) << S.Error.toStdString();
  EXPECT_EQ(S.Engine, engPostgreSQL);
  // A host and port look like a relative path, but with PostgreSQL as the engine no folder is put
  // before them.
  EXPECT_EQ(S.DataSource, QStringLiteral("dbhost:5432"));
  EXPECT_EQ(S.SecretKeyPath(), QStringLiteral("/etc/vx.key"));
  // Done while Elsewhere still exists, so the process is not left in a removed folder.
  QDir::setCurrent(Was);
}

// Case and outer spaces do not matter and PostgreSQL has two spellings, but a mere beginning such
// as postgre is refused.
TEST(InstallSettings, OneParserOfEngineNames) {
  const struct {
    const char* Name;
    bool Known;
    TEngine Engine;
  } Cases[] = {{"sqlite", true, engSQLite},       {" SQLite ", true, engSQLite},
               {"postgres", true, engPostgreSQL}, {"PostgreSQL", true, engPostgreSQL},
               {"postgre", false, engSQLite},     {"", false, engSQLite},
               {"mysql", false, engSQLite}};
  for (const auto& C : Cases) {
    TEngine E = engSQLite;
    EXPECT_EQ(TBackEnd::ParseEngine(QString::fromUtf8(C.Name), E), C.Known) << C.Name;
    // The engine is compared only for a known name; for a refused one the case promises nothing
    // about E.
    if (C.Known) {
      EXPECT_EQ(E, C.Engine) << C.Name;
    }
  }
}
