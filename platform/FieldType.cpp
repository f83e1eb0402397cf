#include "FieldType.h"

#include "Exceptions.h"
#include "Variant.h"

#include <QDate>
#include <QDateTime>
#include <QTextBoundaryFinder>
#include <QTime>
#include <cmath>
#include <limits>

// The other conversions take this mapping as the definition of "already the right type", so a new
// field type needs a case here and one in TryCoerceValue. ftCurrency and ftBCD share TCurrency,
// whose Value counts ten-thousandths. ftUnknown yields an invalid QMetaType.
QMetaType FieldStorageType(TFieldType Type) {
  switch (Type) {
  case ftString:
  case ftFixedChar:
  case ftMemo:
    return QMetaType::fromType<QString>();
  case ftSmallint:
    return QMetaType::fromType<short>();
  case ftInteger:
    return QMetaType::fromType<int>();
  case ftLargeint:
    return QMetaType::fromType<qlonglong>();
  case ftBoolean:
    return QMetaType::fromType<bool>();
  case ftFloat:
    return QMetaType::fromType<double>();
  case ftCurrency:
  case ftBCD:
    return QMetaType::fromType<TCurrency>();
  case ftDate:
    return QMetaType::fromType<QDate>();
  case ftTime:
    return QMetaType::fromType<QTime>();
  case ftDateTime:
    return QMetaType::fromType<QDateTime>();
  case ftBlob:
    return QMetaType::fromType<QByteArray>();
  case ftUnknown:
    break;
  }
  return QMetaType();
}

bool IsTextType(TFieldType Type) {
  return Type == ftString || Type == ftFixedChar || Type == ftMemo;
}

// ftBoolean is not counted as numeric, although coercion to an integer type accepts true and false
// as 1 and 0.
bool IsNumericType(TFieldType Type) {
  switch (Type) {
  case ftSmallint:
  case ftInteger:
  case ftLargeint:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
    return true;
  default:
    return false;
  }
}

// The null still carries its storage type, so an empty integer field holds a null int rather than
// an untyped null. Only a type without storage, ftUnknown, falls back to VarNull.
QVariant FieldNull(TFieldType Type) {
  const QMetaType M = FieldStorageType(Type);
  return M.isValid() ? QVariant(M) : VarNull();
}

namespace {

// Succeeds only when the value is a whole number that fits in 64 bits. R is meaningful only when
// the result is true.
bool ToInt64(const QVariant& V, qint64& R) {
  switch (V.metaType().id()) {
  case QMetaType::Int:
  case QMetaType::Short:
  case QMetaType::LongLong:
  case QMetaType::Long:
  case QMetaType::UShort:
  case QMetaType::UInt:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::Char:
    R = V.toLongLong();
    return true;
  case QMetaType::ULongLong:
  case QMetaType::ULong:
    // Past the signed maximum the number would come out negative, so it is refused.
    if (V.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return false;
    R = V.toLongLong();
    return true;
  case QMetaType::Bool:
    R = V.toBool() ? 1 : 0;
    return true;
  case QMetaType::Double:
  case QMetaType::Float: {
    const double D = V.toDouble();
    // The bound sits just under 2^63 (about 9.223e18), which keeps the cast below defined; NaN and
    // infinities are stopped first. 12.0 passes, 12.5 does not.
    if (!std::isfinite(D) || D != std::trunc(D) || std::fabs(D) > 9.2e18) return false;
    R = qint64(D);
    return true;
  }
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    bool Ok = false;
    R = V.toString().trimmed().toLongLong(&Ok);
    return Ok;
  }
  default:
    if (V.metaType() == QMetaType::fromType<TCurrency>()) {
      const TCurrency C = V.value<TCurrency>();
      // Money converts only without a fractional part: 12.00 is held as 120000 and gives 12, while
      // 12.50 is held as 125000, leaves 5000 and is refused.
      if (C.Value % 10000 != 0) return false;
      R = C.Value / 10000;
      return true;
    }
    return false;
  }
}

bool ToDouble(const QVariant& V, double& R) {
  if (V.metaType() == QMetaType::fromType<TCurrency>()) {
    R = V.value<TCurrency>().ToDouble();
    return true;
  }
  if (V.metaType().id() == QMetaType::QString || V.metaType().id() == QMetaType::QByteArray) {
    QString S = V.toString().trimmed();
    // Accepts a decimal comma as well as a point: "12,5" reads as 12.5. Grouping commas are not
    // understood, so "1,234.5" becomes "1.234.5" and fails.
    S.replace(QLatin1Char(','), QLatin1Char('.'));
    bool Ok = false;
    R = S.toDouble(&Ok);
    return Ok;
  }
  bool Ok = false;
  R = V.toDouble(&Ok);
  return Ok;
}

// The stored form of a day and time, "2024-01-15" or "2024-01-15 10:30:00"
// (SQLite's text), read digit by digit: every date a list shows from that
// engine comes this way, and the general parser costs several times more.
bool ParseStoredDay(QStringView S, QDate& Day, QTime& Time) {
  // Reads N characters without checking the length of S, so the size test below must come before
  // the first call.
  const auto Digits = [&](qsizetype At, qsizetype N, int& Value) {
    Value = 0;
    for (qsizetype I = At; I < At + N; ++I) {
      const char16_t C = S[I].unicode();
      if (C < u'0' || C > u'9') return false;
      Value = Value * 10 + (C - u'0');
    }
    return true;
  };
  int Y, Mo, D, H = 0, Mi = 0, Sec = 0;
  // Only the two exact lengths are taken; text with fractions of a second or a zone returns false
  // and is left to the caller's slower parsing. A day alone keeps the zero hour, minute and second
  // set above.
  if (S.size() != 10 && S.size() != 19) return false;
  if (!Digits(0, 4, Y) || S[4] != u'-' || !Digits(5, 2, Mo) || S[7] != u'-' || !Digits(8, 2, D))
    return false;
  if (S.size() == 19 && ((S[10] != u' ' && S[10] != u'T') || !Digits(11, 2, H) || S[13] != u':' ||
                         !Digits(14, 2, Mi) || S[16] != u':' || !Digits(17, 2, Sec)))
    return false;
  // The digits may still name no real day, such as 2024-02-30. Both outputs are written even then,
  // so callers may use them only after a true result.
  Day = QDate(Y, Mo, D);
  Time = QTime(H, Mi, Sec);
  return Day.isValid() && Time.isValid();
}

bool ToDateTime(const QVariant& V, QDateTime& R) {
  switch (V.metaType().id()) {
  case QMetaType::QDateTime:
    R = V.toDateTime();
    return R.isValid();
  case QMetaType::QDate:
    R = V.toDate().startOfDay();
    return R.isValid();
  case QMetaType::QString:
  case QMetaType::QByteArray: {
    const QString S = V.toString().trimmed();
    // The rows of one change share its time, and the changes of one
    // transaction share one time too: the last stored time read is kept,
    // since making a local time asks the time-zone rules every time (the
    // zone is read once, at the program's start).
    thread_local QString LastText;
    // Being thread_local, the pair needs no lock. It is filled only after a successful parse, so a
    // hit can return true without checking again.
    thread_local QDateTime LastTime;
    if (!S.isEmpty() && S == LastText) {
      R = LastTime;
      return true;
    }
    QDate Day;
    QTime Time;
    if (ParseStoredDay(S, Day, Time)) {
      R = QDateTime(Day, Time);
      if (R.isValid()) {
        LastText = S;
        LastTime = R;
        return true;
      }
    }
    // Slower forms are tried from the most to the least specific: ISO with and without
    // milliseconds, an ISO day, then the Russian "15.01.2024 9:05:00" and "15.01.2024". A day
    // alone becomes the first moment of that day in local time.
    R = QDateTime::fromString(S, Qt::ISODateWithMs);
    if (!R.isValid()) R = QDateTime::fromString(S, Qt::ISODate);
    if (!R.isValid()) {
      const QDate D = QDate::fromString(S, Qt::ISODate);
      if (D.isValid()) R = D.startOfDay();
    }
    if (!R.isValid()) {
      R = QDateTime::fromString(S, QStringLiteral("dd.MM.yyyy H:mm:ss"));
      if (!R.isValid()) {
        const QDate D = QDate::fromString(S, QStringLiteral("dd.MM.yyyy"));
        if (D.isValid()) R = D.startOfDay();
      }
    }
    return R.isValid();
  }
  default:
    return false;
  }
}

} // namespace

// Returns false when V has no acceptable form in Type, and then leaves Result untouched. A clear
// value always succeeds and becomes the typed null.
bool TryCoerceValue(TFieldType Type, const QVariant& V, QVariant& Result) {
  if (VarIsClear(V)) {
    Result = FieldNull(Type);
    return true;
  }
  const QMetaType Target = FieldStorageType(Type);
  if (V.metaType() == Target) {
    Result = V;
    return true;
  }
  switch (Type) {
  case ftString:
  case ftFixedChar:
  case ftMemo:
    // Dates are written in the same layout ParseStoredDay reads, so the text can be turned back
    // into a date; milliseconds are dropped. Byte arrays are taken as UTF-8, matching the blob
    // case, which encodes text that way.
    if (V.metaType() == QMetaType::fromType<TCurrency>())
      Result = V.value<TCurrency>().ToString();
    else if (V.metaType().id() == QMetaType::QByteArray)
      Result = QString::fromUtf8(V.toByteArray());
    else if (V.metaType().id() == QMetaType::QDate)
      Result = V.toDate().toString(Qt::ISODate);
    else if (V.metaType().id() == QMetaType::QDateTime)
      Result = V.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    else if (V.canConvert<QString>())
      Result = V.toString();
    else
      return false;
    return true;
  case ftSmallint:
  case ftInteger:
  case ftLargeint: {
    qint64 I = 0;
    if (!ToInt64(V, I)) return false;
    // The range is checked before narrowing: 40000 fits in qint64 but not in a short, so
    // ftSmallint refuses it while ftInteger takes it.
    if (Type == ftSmallint) {
      if (I < std::numeric_limits<short>::min() || I > std::numeric_limits<short>::max())
        return false;
      Result = QVariant::fromValue(short(I));
    } else if (Type == ftInteger) {
      if (I < std::numeric_limits<int>::min() || I > std::numeric_limits<int>::max()) return false;
      Result = QVariant(int(I));
    } else {
      Result = QVariant(qlonglong(I));
    }
    return true;
  }
  case ftBoolean: {
    // Text must be one of the listed words, whatever its case, so "2" is refused; a number is true
    // whenever it is not zero, so the integer 2 gives true.
    if (V.metaType().id() == QMetaType::QString) {
      const QString S = V.toString().trimmed().toLower();
      if (S == u"true" || S == u"t" || S == u"1" || S == u"да")
        Result = true;
      else if (S == u"false" || S == u"f" || S == u"0" || S == u"нет")
        Result = false;
      else
        return false;
      return true;
    }
    qint64 I = 0;
    if (!ToInt64(V, I)) return false;
    Result = I != 0;
    return true;
  }
  case ftFloat: {
    double D = 0;
    if (!ToDouble(V, D)) return false;
    Result = D;
    return true;
  }
  case ftCurrency:
  case ftBCD: {
    // Text goes straight to TCurrency's own parser, without passing through a double.
    if (V.metaType().id() == QMetaType::QString || V.metaType().id() == QMetaType::QByteArray) {
      const auto C = TCurrency::FromString(V.toString());
      if (!C) return false;
      Result = QVariant::fromValue(*C);
      return true;
    }
    qint64 I = 0;
    // Whole doubles would pass ToInt64 too; the type test sends every floating value to the branch
    // with the range check instead.
    if (V.metaType().id() != QMetaType::Double && V.metaType().id() != QMetaType::Float &&
        ToInt64(V, I)) {
      Result = QVariant::fromValue(TCurrency{I * 10000});
      return true;
    }
    double D = 0;
    // Scaled by 10000, 9.2e14 becomes 9.2e18, still within the 64-bit Value.
    if (!ToDouble(V, D) || !std::isfinite(D) || std::fabs(D) > 9.2e14) return false;
    Result = QVariant::fromValue(TCurrency::FromDouble(D));
    return true;
  }
  case ftDate: {
    // A stored day is a day, whatever the local clock does at its midnight.
    QDate Day;
    QTime Time;
    if (V.metaType().id() == QMetaType::QString &&
        ParseStoredDay(V.toString().trimmed(), Day, Time)) {
      Result = Day;
      return true;
    }
    QDateTime DT;
    if (!ToDateTime(V, DT)) return false;
    Result = DT.date();
    return true;
  }
  case ftTime: {
    // Text that does not parse as a time is refused here and not tried as a day with a time; a
    // QDateTime value gives its time part below.
    if (V.metaType().id() == QMetaType::QString) {
      const QTime T = QTime::fromString(V.toString().trimmed(), Qt::ISODateWithMs);
      if (!T.isValid()) return false;
      Result = T;
      return true;
    }
    QDateTime DT;
    if (!ToDateTime(V, DT)) return false;
    Result = DT.time();
    return true;
  }
  case ftDateTime: {
    QDateTime DT;
    if (!ToDateTime(V, DT)) return false;
    Result = DT;
    return true;
  }
  case ftBlob:
    if (V.metaType().id() == QMetaType::QString)
      Result = V.toString().toUtf8();
    else if (V.canConvert<QByteArray>())
      Result = V.toByteArray();
    else
      return false;
    return true;
  case ftUnknown:
    Result = V;
    return true;
  }
  return false;
}

// What names the target in the user's message, next to the text of the rejected value.
QVariant CoerceValue(TFieldType Type, const QVariant& V, const QString& What) {
  QVariant R;
  if (!TryCoerceValue(Type, V, R))
    throw EConvertError(
        QStringLiteral("«%1» не является допустимым значением для «%2».").arg(V.toString(), What));
  return R;
}

// A surrogate pair counts once, through its high half: "a😀" has three UTF-16 units and length 2. A
// combining accent still counts separately.
qsizetype TextLength(QStringView Text) {
  qsizetype Length = 0;
  for (const QChar C : Text)
    if (!C.isLowSurrogate()) ++Length;
  return Length;
}

// Length is in the units of TextLength. The result may be shorter than asked: for "e" followed by
// a combining acute and "x", Length 1 stops between letter and accent, steps back and returns an
// empty string. Text with no more than Length code points comes back whole.
QString TextLeft(const QString& Text, qsizetype Length) {
  qsizetype Units = 0;
  for (qsizetype Count = 0; Units < Text.size(); ++Count) {
    if (Count == Length) {
      // Never through a character: a letter keeps its accents, an emoji its
      // modifiers and joined parts, or goes whole.
      QTextBoundaryFinder Graphemes(QTextBoundaryFinder::Grapheme, Text);
      Graphemes.setPosition(Units);
      if (!Graphemes.isAtBoundary()) Units = std::max<qsizetype>(Graphemes.toPreviousBoundary(), 0);
      return Text.left(Units);
    }
    // Steps over a surrogate pair as one; a high surrogate at the very end advances by one, so
    // Units never passes the end of the text.
    Units += Text.at(Units).isHighSurrogate() && Units + 1 < Text.size() ? 2 : 1;
  }
  return Text;
}
