// The embedded engine's search without an index: each row's text folded
// letter by letter (FoldUtf8) and tested by VX_HAS, which turns most rows
// away by their bytes alone. Whatever the letter, the answer must be the one
// FoldText gives, or a row would be missed or found wrongly.
#include "BackEnd.h"
#include "ScratchDatabase.h"
#include "SqliteFold.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(SearchFolding, EveryLetterFoldsAsTheFragmentDoes) {
  std::string Out;
  for (char32_t C = 1; C <= 0xFFFF; ++C) {
    if (C >= 0xD800 && C <= 0xDFFF) continue;
    const QString Letter = QString::fromUcs4(&C, 1);
    const QString Text = QStringLiteral("Ab") + Letter + QStringLiteral("Яё");
    const QByteArray Utf8 = Text.toUtf8();
    FoldUtf8(std::string_view(Utf8.constData(), size_t(Utf8.size())), Out);
    ASSERT_EQ(QString::fromStdString(Out), TBackEnd::FoldText(Text)) << "U+" << std::hex << int(C);
  }
  for (const char* Text :
       {"\xF0\x9D\x90\x80 \xF0\x90\x90\x80", "\xD0\x81\xC3", "\xFF\xD0\x90", "\xC0\x81 İ ẞ ΣΑΣ"}) {
    FoldUtf8(Text, Out);
    EXPECT_EQ(QString::fromStdString(Out), TBackEnd::FoldText(QString::fromUtf8(Text)));
  }
}

// Every character of the Basic Multilingual Plane as a row, and fragments
// whose first letter many characters fold to (the Kelvin sign to "k", "İ"
// to "i" and a combining dot, "Ё" to "е").
TEST(SearchFolding, TheRowTestFindsExactlyWhatFoldingFinds) {
  TScratchDatabase Db(engSQLite);
  TConnection& C = *Db.Connection();
  C.Execute(QStringLiteral(R"(CREATE TABLE "Letters" AS WITH RECURSIVE s(n) AS (
      SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 65535)
      SELECT n, 'x' || char(n) || 'ё' AS t FROM s WHERE n < 55296 OR n > 57343)"));
  for (const QString& Fragment :
       {QStringLiteral("k"), QStringLiteral("i"), QStringLiteral("i\u0307"), QStringLiteral("е"),
        QStringLiteral("нЁ"), QStringLiteral("ß"), QStringLiteral("σ"), QStringLiteral("её"),
        QStringLiteral("\u0307"), QStringLiteral("xa")}) {
    const QString Folded = TBackEnd::FoldText(Fragment);
    QSet<int> Expected, Found;
    QSqlQuery All = C.Execute(QStringLiteral(R"(SELECT n, t FROM "Letters")"));
    while (All.next())
      if (TBackEnd::FoldText(All.value(1).toString()).contains(Folded))
        Expected.insert(All.value(0).toInt());
    QSqlQuery Q =
        C.Execute(QStringLiteral(R"(SELECT n FROM "Letters" WHERE %1)").arg(C.BackEnd().Holds("t")),
                  {Folded});
    while (Q.next())
      Found.insert(Q.value(0).toInt());
    EXPECT_EQ(Found, Expected) << Fragment.toStdString();
    EXPECT_FALSE(Found.isEmpty()) << Fragment.toStdString();
  }
}

// Several texts are one, joined by blanks, a Null as empty ("ab  еж" here):
// a fragment may run across the blanks between them.
TEST(SearchFolding, TheRowTestJoinsItsTexts) {
  TScratchDatabase Db(engSQLite);
  struct {
    const char* Fragment;
    int Expected;
  } Cases[] = {{"b  е", 1}, {"b е", 0}, {"ab", 1}, {"  ЕЖ", 1}, {"ж ", 0}, {"жа", 0}};
  for (const auto& Case : Cases) {
    QSqlQuery Q = Db.Connection()->Execute(QStringLiteral("SELECT VX_HAS(?, 'Ab', NULL, 'Ёж')"),
                                           {TBackEnd::FoldText(QString::fromUtf8(Case.Fragment))});
    ASSERT_TRUE(Q.next());
    EXPECT_EQ(Q.value(0).toInt(), Case.Expected) << Case.Fragment;
  }
}
