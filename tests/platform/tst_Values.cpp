// Values without a database: currency, variant types, conversions, command
// texts, argument kinds and display formats.
#include "Arguments.h"
#include "Exceptions.h"
#include "FieldType.h"
#include "FormatSettings.h"
#include "SqlText.h"
#include "Variant.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

// Each test pins a pure conversion or parser with literal cases, so nothing here needs a
// connection or leaves state for another test. Most walk a table of inputs and expected results,
// and print the input on failure so the row can be found. Refusals are checked as carefully as
// successes: an empty optional, a false return or EConvertError stands for input that must not be
// rounded, clipped or guessed at. Where later checks index a parsed list, an ASSERT on its
// validity or size comes first.
TEST(Currency, ParsesAndPrintsExactly) {
  struct {
    const char* Text;
    // The amount in ten-thousandths, so "12.5" is 125000; nullopt means the text must be refused.
    // A fifth decimal is accepted only when it is zero: "1.50000" gives 15000, while "1.00001" is
    // refused rather than rounded.
    std::optional<qint64> Raw;
  } Cases[] = {
      {"0", 0},
      {"12.5", 125000},
      {"-0,0001", -1},
      {"1234.5678", 12345678},
      {"1.50000", 15000},
      {"1.00001", std::nullopt},
      {"", std::nullopt},
      {"1.2.3", std::nullopt},
      {"abc", std::nullopt},
      {"922337203685477.5807", std::nullopt},
  };
  for (const auto& C : Cases) {
    const auto R = TCurrency::FromString(QString::fromUtf8(C.Text));
    EXPECT_EQ(R.has_value(), C.Raw.has_value()) << C.Text;
    // A wrong acceptance or refusal is already reported above; this guard keeps an empty optional
    // from being dereferenced.
    if (R && C.Raw) {
      EXPECT_EQ(R->Value, *C.Raw) << C.Text;
    }
  }
  // The minus sign must survive although the whole part is zero.
  EXPECT_EQ(TCurrency::FromRaw(-1).ToString(), QStringLiteral("-0.0001"));
  EXPECT_EQ(TCurrency::FromRaw(12345678).ToString(), QStringLiteral("1234.5678"));
  // The sum is slightly more than 0.3 as a double; the excess must vanish at four decimals.
  EXPECT_EQ(TCurrency::FromDouble(0.1 + 0.2).Value, 3000);
}

TEST(Variant, TypeCodesAndSameValue) {
  EXPECT_EQ(VarType(QVariant()), varEmpty);
  EXPECT_EQ(VarType(VarNull()), varNull);
  // A typed QVariant without a value is Null, not varInteger, so nullness takes precedence over
  // the type it carries.
  EXPECT_EQ(VarType(QVariant(QMetaType::fromType<int>())), varNull);
  EXPECT_EQ(VarType(QVariant::fromValue(short(1))), varSmallint);
  EXPECT_EQ(VarType(QVariant(1)), varInteger);
  EXPECT_EQ(VarType(QVariant(qlonglong(1))), varInt64);
  EXPECT_EQ(VarType(QVariant(1u)), varLongWord);
  EXPECT_EQ(VarType(QVariant::fromValue(TCurrency{})), varCurrency);
  EXPECT_EQ(VarType(QVariant(QStringLiteral("x"))), varUString);
  EXPECT_EQ(VarType(VarArrayOf({1, 2})), varArray | varVariant);

  // Equality is by value across types: integer widths, a number and its text, currency and double,
  // a date and its midnight. Null equals only another Null here, whatever type it carries, and
  // never zero; text is compared with case.
  EXPECT_TRUE(VarSameValue(QVariant(5), QVariant(qlonglong(5))));
  EXPECT_TRUE(VarSameValue(QVariant(5), QVariant(QStringLiteral("5"))));
  EXPECT_TRUE(VarSameValue(QVariant::fromValue(TCurrency::FromRaw(15000)), QVariant(1.5)));
  EXPECT_TRUE(VarSameValue(QVariant(QDate(2024, 1, 2)), QVariant(QDate(2024, 1, 2).startOfDay())));
  EXPECT_FALSE(VarSameValue(VarNull(), QVariant(0)));
  EXPECT_FALSE(VarSameValue(QVariant(QStringLiteral("a")), QVariant(QStringLiteral("A"))));
  EXPECT_TRUE(VarSameValue(VarNull(), QVariant(QMetaType::fromType<QString>())));
}

TEST(FieldType, CoercesOrRefuses) {
  // The type id is checked, not the number: a qlonglong must come out as the short that the field
  // type stores.
  EXPECT_EQ(CoerceValue(ftSmallint, qlonglong(7), QStringLiteral("F")).metaType().id(),
            QMetaType::Short);
  EXPECT_EQ(CoerceValue(ftInteger, QStringLiteral(" 42 "), QStringLiteral("F")).toInt(), 42);
  EXPECT_EQ(CoerceValue(ftBoolean, 1, QStringLiteral("F")).toBool(), true);
  EXPECT_EQ(CoerceValue(ftDate, QStringLiteral("2024-02-29"), QStringLiteral("F")).toDate(),
            QDate(2024, 2, 29));
  EXPECT_EQ(CoerceValue(ftDateTime, QStringLiteral("2024-02-29 13:05:01"), QStringLiteral("F"))
                .toDateTime(),
            QDateTime(QDate(2024, 2, 29), QTime(13, 5, 1)));
  // The stored forms read digit by digit, and what only looks like them.
  EXPECT_EQ(
      CoerceValue(ftDate, QStringLiteral("2024-02-29 23:59:59"), QStringLiteral("F")).toDate(),
      QDate(2024, 2, 29));
  EXPECT_EQ(CoerceValue(ftDateTime, QStringLiteral("2024-02-29T13:05:01"), QStringLiteral("F"))
                .toDateTime(),
            QDateTime(QDate(2024, 2, 29), QTime(13, 5, 1)));
  // The fraction is kept as milliseconds: ".250" is 250.
  EXPECT_EQ(CoerceValue(ftDateTime, QStringLiteral("2024-02-29 13:05:01.250"), QStringLiteral("F"))
                .toDateTime(),
            QDateTime(QDate(2024, 2, 29), QTime(13, 5, 1, 250)));
  // A time read again is the same time (the last one read is kept); each
  // other text, a refused one among them, is read for itself.
  const struct {
    const char* Text;
    // An invalid QDateTime marks a text that must be refused.
    QDateTime Time;
  } Again[] = {{"2024-03-01 08:00:00", QDateTime(QDate(2024, 3, 1), QTime(8, 0))},
               {"2024-03-01 08:00:00", QDateTime(QDate(2024, 3, 1), QTime(8, 0))},
               {"2024-03-01 08:00:01", QDateTime(QDate(2024, 3, 1), QTime(8, 0, 1))},
               {"2024-0a-01 08:00:00", QDateTime()},
               {"2024-03-01 08:00:00", QDateTime(QDate(2024, 3, 1), QTime(8, 0))}};
  // The order of rows matters. The second repeats the first, the third differs only in its last
  // digit, and the fifth returns to the first time after a refused text, so a stale or spoiled
  // kept value would show.
  for (const auto& A : Again) {
    QVariant Out;
    EXPECT_EQ(TryCoerceValue(ftDateTime, QString::fromLatin1(A.Text), Out), A.Time.isValid())
        << A.Text;
    if (A.Time.isValid()) {
      EXPECT_EQ(Out.toDateTime(), A.Time) << A.Text;
    }
  }
  // Four decimals fit TCurrency exactly: 12.3456 is 123456 ten-thousandths.
  EXPECT_EQ(
      CoerceValue(ftBCD, QStringLiteral("12.3456"), QStringLiteral("F")).value<TCurrency>().Value,
      123456);
  // Null passes through as Null instead of becoming 0 or throwing.
  EXPECT_TRUE(CoerceValue(ftInteger, VarNull(), QStringLiteral("F")).isNull());
  const QVariant Refused[][2] = {
      {int(ftSmallint), 40000},
      {int(ftInteger), qlonglong(1) << 40},
      {int(ftInteger), QStringLiteral("4x")},
      {int(ftDate), QStringLiteral("31.02.2024")},
      {int(ftDate), QStringLiteral("2024-02-30")},
      {int(ftDateTime), QStringLiteral("2024-0a-29 10:00:00")},
      {int(ftInteger), 1.5},
      {int(ftBoolean), QStringLiteral("может")},
  };
  // The first of each pair is the field type stored as an int, cast back here. The values fail for
  // different reasons: 40000 exceeds a smallint's 32767, 30 February does not exist, and 1.5 would
  // lose its fraction as an integer.
  for (const auto& R : Refused) {
    QVariant Out;
    EXPECT_FALSE(TryCoerceValue(TFieldType(R[0].toInt()), R[1], Out))
        << R[1].toString().toStdString();
  }
  EXPECT_THROW(CoerceValue(ftInteger, QStringLiteral("x"), QStringLiteral("Поле")), EConvertError);
}

TEST(SqlText, NamedParametersOutsideQuotesAndCasts) {
  const TParsedSql P =
      ParseSqlParams(QStringLiteral("SELECT ':NotA', \"X:Y\", a::text -- :Comment\n FROM T WHERE A "
                                    "= :ID AND B = :kd OR C = :Id /* :c */"));
  EXPECT_EQ(P.Sql,
            QStringLiteral("SELECT ':NotA', \"X:Y\", a::text -- :Comment\n FROM T WHERE A = ? "
                           "AND B = ? OR C = ? /* :c */"));
  // One entry for each "?", in order and spelled as written, so values can be matched to
  // placeholders by position.
  EXPECT_EQ(P.Placeholders, (QStringList{"ID", "kd", "Id"}));
  // Names differing only in case are one parameter, under its first spelling: "Id" joins "ID".
  EXPECT_EQ(P.Names, (QStringList{"ID", "kd"}));

  const TExecCommand E =
      ParseExecCommand(QStringLiteral("EXECUTE GridModelList :ID, 5, 'it''s', NULL"));
  ASSERT_TRUE(E.Valid);
  EXPECT_EQ(E.Procedure, QStringLiteral("GridModelList"));
  ASSERT_EQ(E.Arguments.size(), 4);
  // A parameter's name is held without its colon; the constants that follow arrive in Literal
  // instead.
  EXPECT_EQ(E.Arguments[0].Param, QStringLiteral("ID"));
  EXPECT_EQ(E.Arguments[1].Literal.toInt(), 5);
  // A doubled quote inside a literal stands for one quote.
  EXPECT_EQ(E.Arguments[2].Literal.toString(), QStringLiteral("it's"));
  EXPECT_TRUE(VarIsNull(E.Arguments[3].Literal));
  EXPECT_FALSE(ParseExecCommand(QStringLiteral("SELECT 1")).Valid);
  EXPECT_EQ(ProcedureName(QStringLiteral("GridSearch;1")), QStringLiteral("GridSearch"));
}

TEST(Arguments, KindFollowsTheWrittenType) {
  // A named qint64 gives the list an argument of exactly that type; a plain 5 would be an int.
  const qint64 Big = 5;
  const TArgs Args{42,
                   "H",
                   true,
                   'c',
                   1.5,
                   QStringLiteral("t"),
                   QByteArray("b"),
                   TCurrency::FromRaw(1),
                   QVariant(7),
                   Big,
                   QChar(u'ж')};
  // Matched to Args by position, so an argument added or moved above needs the same change here
  // and in the indexes used below.
  const TArgKind Kinds[] = {vtInteger,  vtUnicodeString, vtBoolean,    vtChar,
                            vtExtended, vtUnicodeString, vtAnsiString, vtCurrency,
                            vtVariant,  vtInt64,         vtWideChar};
  ASSERT_EQ(Args.size(), int(std::size(Kinds)));
  for (int I = 0; I < Args.size(); ++I)
    EXPECT_EQ(Args[I].Kind(), Kinds[I]) << I;
  // Positions 9 and 10 are the qint64 and the QChar: both get a kind but may not be bound.
  EXPECT_FALSE(Args[9].Bindable());
  EXPECT_FALSE(Args[10].Bindable());
  // A char's value is its text, not its character code.
  EXPECT_EQ(Args[3].Value().toString(), QStringLiteral("c"));
}

TEST(FormatSettings, NumberAndDatePictures) {
  using namespace FormatSettings;
  // The comma and point in a picture are only positions: the output groups with a no-break space
  // and uses a decimal comma, and .891 rounds to 89.
  EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.891),
            QStringLiteral("1\u00A0234\u00A0567,89"));
  EXPECT_EQ(FormatFloat(QStringLiteral("0.##"), 2.5), QStringLiteral("2,5"));
  EXPECT_EQ(FormatFloat(QStringLiteral("0"), -3.4), QStringLiteral("-3"));
  EXPECT_EQ(FormatFloat(QStringLiteral("0.00 руб."), 0.0), QStringLiteral("0,00 руб."));
  // A negative value that rounds to zero loses its sign, and "#" still shows one digit.
  EXPECT_EQ(FormatFloat(QStringLiteral("#"), -0.2), QStringLiteral("0"));
  // Single-digit parts make padding visible, and a month (3) unlike the minutes (9) shows which
  // one "mm" took.
  const QDateTime T(QDate(2024, 3, 5), QTime(7, 9, 4));
  EXPECT_EQ(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss"), T),
            QStringLiteral("05.03.2024 07:09:04"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("d.m.yy"), T), QStringLiteral("5.3.24"));
  // After "hh", "mm" means minutes: 09, not the month 03.
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:mm"), T), QStringLiteral("07:09"));
}

// A cut to a column's size counts characters as the database does and never
// leaves half a character: a surrogate pair, a letter and its accent, the
// parts of a joined emoji or a flag go whole or not at all.
TEST(FieldType, TextIsCutBetweenCharactersOnly) {
  // One code point but two UTF-16 units, so a cut by QString's own length could split it.
  const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");                      // 😀
  const QString Accented = QString::fromUtf8("\xD0\xB5\xCC\x81");                   // е́
  // Three code points, the middle one a zero-width joiner; a limit of 3 after one letter leaves
  // room for only two, so the whole group goes.
  const QString Family = QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"); // 👩‍👧
  const QString Flag = QString::fromUtf8("\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA");       // 🇷🇺
  const struct {
    QString Text;
    // The limit in code points, not in UTF-16 units: two letters and the emoji fit in 3 although
    // they take four units.
    qsizetype Length;
    QString Cut;
  } Cases[] = {
      {QStringLiteral("абв"), 2, QStringLiteral("аб")},
      {QStringLiteral("аб") + Emoji, 3, QStringLiteral("аб") + Emoji},
      {QStringLiteral("аб") + Emoji + QStringLiteral("в"), 3, QStringLiteral("аб") + Emoji},
      {QStringLiteral("абв") + Emoji, 3, QStringLiteral("абв")},
      {QStringLiteral("аб") + Accented, 3, QStringLiteral("аб")},
      {QStringLiteral("аб") + Accented, 4, QStringLiteral("аб") + Accented},
      {QStringLiteral("а") + Family, 3, QStringLiteral("а")},
      {QStringLiteral("а") + Flag, 2, QStringLiteral("а")},
      {QStringLiteral("а") + Flag, 3, QStringLiteral("а") + Flag},
      {QString(), 5, QString()},
      {QStringLiteral("абв"), 0, QString()},
  };
  for (const auto& C : Cases) {
    const QString Cut = TextLeft(C.Text, C.Length);
    EXPECT_EQ(Cut, C.Cut) << C.Text.toStdString() << " / " << C.Length;
    // The result may be shorter than the limit: "аб" with the accented letter cut at 3 gives 2,
    // because the accent would be the fourth.
    EXPECT_LE(TextLength(Cut), C.Length);
    // A lone surrogate does not survive the trip through UTF-8, so a split pair would come back
    // different.
    EXPECT_EQ(QString::fromUtf8(Cut.toUtf8()), Cut) << "valid UTF-16";
  }
}
