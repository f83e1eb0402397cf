// Spreadsheets saved as CSV: the encoding and the delimiter read from the
// text, quotes with delimiters, doubled quotes and line breaks, and the
// files no table can be read from.
#include "Exceptions.h"
#include "KovraCsv.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace {

// The conversion takes place in the return, where the encoder's lazy result becomes a byte array.
// Windows-1251 is looked up by name, so it depends on the codec support of the Qt build.
QByteArray Cp1251(const QString& Text) {
  QStringEncoder E("windows-1251");
  return E(Text);
}

} // namespace

TEST(Csv, EncodingAndDelimiterAreToldApartByReadingTheText) {
  // The two prices hold decimal commas while the heading line holds none, so a plain search for a
  // comma would mislead.
  const QString Text = QStringLiteral("Отдел;Цена\nСклад;1,5\nБухгалтерия;2,25\n");
  const struct {
    QByteArray Bytes;
    const char* Encoding;
    QChar Delimiter;
  } Cases[] = {
      {Text.toUtf8(), "UTF-8", u';'},
      {"\xEF\xBB\xBF" + Text.toUtf8(), "UTF-8", u';'},
      {Cp1251(Text), "Windows-1251", u';'},
      // Commas in the values do not make commas the delimiter.
      {Cp1251(QString(Text).replace(u';', u'\t')), "Windows-1251", u'\t'},
      {QStringLiteral("Отдел,Место\n\"Склад, левый\",Полка\nОфис,Стол\n").toUtf8(), "UTF-8", u','},
  };
  for (const auto& C : Cases) {
    const TCsvTable T = ReadCsv(C.Bytes);
    EXPECT_EQ(T.Encoding, QLatin1String(C.Encoding));
    EXPECT_EQ(T.Delimiter, C.Delimiter) << C.Bytes.toStdString();
    // The heading line goes to Headings and the final line break starts no third row.
    EXPECT_EQ(T.Rows.size(), 2);
    // A byte order mark left in the text would stick to this first heading and fail the
    // comparison.
    EXPECT_EQ(T.Headings.first(), u"Отдел");
  }
  EXPECT_EQ(ReadCsv(Cp1251(Text)).Rows[1], (QStringList{"Бухгалтерия", "2,25"}));
}

TEST(Csv, QuotedFieldsKeepWhatTheyHoldAndRowsKeepTheirLines) {
  // Line ends are mixed on purpose, CRLF and bare LF, and the rows have three, one and four
  // fields.
  const TCsvTable T = ReadCsv(QByteArray("A;B;C\r\n"
                                         "\"x;y\";\"say \"\"hi\"\"\";\"two\nlines\"\r\n"
                                         "\r\n"
                                         "  plain  ; 15\" monitor ;\r\n"
                                         "short\n"
                                         "1;2;3;4\n"));
  EXPECT_EQ(T.Rows.size(), 4) << "the blank line is no row";
  EXPECT_EQ(T.Rows[0], (QStringList{"x;y", "say \"hi\"", "two\nlines", ""}));
  // Unquoted fields lose their outer spaces, and a quote that does not open the field is an
  // ordinary character. The closing delimiter yields the third, empty field; the fourth is padding
  // up to the widest row.
  EXPECT_EQ(T.Rows[1], (QStringList{"plain", "15\" monitor", "", ""}));
  EXPECT_EQ(T.Rows[2], (QStringList{"short", "", "", ""}));
  EXPECT_EQ(T.Rows[3], (QStringList{"1", "2", "3", "4"}));
  EXPECT_EQ(T.Headings, (QStringList{"A", "B", "C", "Столбец 4"}))
      << "nothing of a wide row is lost";
  EXPECT_EQ(T.Lines, (QList<int>{2, 5, 6, 7}));
}

TEST(Csv, AFileWithoutHeadingsOrWithAQuoteLeftOpenIsRefused) {
  for (const QByteArray& Bytes :
       {QByteArray(), QByteArray("\n\n  \n"), QByteArray("\xEF\xBB\xBF")}) {
    try {
      ReadCsv(Bytes);
      ADD_FAILURE() << "read: " << Bytes.toStdString();
    } catch (const EConvertError& E) {
      EXPECT_TRUE(E.Message().contains(u"нет ни одной строки")) << E.Message().toStdString();
    }
  }
  try {
    ReadCsv("A;B\n1;2\n3;\"open\n4;5\n");
    ADD_FAILURE() << "an open quote was read";
  } catch (const EConvertError& E) {
    EXPECT_TRUE(E.Message().contains(u"открытое в строке 3")) << E.Message().toStdString();
  }
}
