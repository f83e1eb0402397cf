// What part of a fragment the trigram index is asked for on PostgreSQL: the
// trigrams most rows hold are told from the server's sample of the texts,
// and the index gets the longest part of the fragment without them.
#include "PostgresProbe.h"

#include <gtest/gtest.h>

using namespace PostgresProbe;

TEST(SearchProbe, TheCommonTrigramsAreThoseOfMostRowsTheSampleStandsFor) {
  // A value held by half the rows, and three histogram values for the other half.
  const QList<TSampleValue> Sample = {{QStringLiteral("sn-1 инв01"), 0.5},
                                      {QStringLiteral("sn-2 инв02")},
                                      {QStringLiteral("sn-3 инв03")},
                                      {QStringLiteral("xyz")}};
  const QSet<QString> Common = CommonGrams(Sample);
  for (const char* Gram : {"инв", "sn-", " ин", "в01"})
    EXPECT_TRUE(Common.contains(QString::fromUtf8(Gram))) << Gram;
  for (const char* Gram : {"xyz", "в02", "n-2"})
    EXPECT_FALSE(Common.contains(QString::fromUtf8(Gram))) << Gram;
  // A trigram held twice by one text counts once.
  EXPECT_FALSE(CommonGrams({{QStringLiteral("ааааа")},
                            {QStringLiteral("b")},
                            {QStringLiteral("c")},
                            {QStringLiteral("d")},
                            {QStringLiteral("e")},
                            {QStringLiteral("f")}})
                   .contains(QStringLiteral("ааа")));
  EXPECT_TRUE(CommonGrams({}).isEmpty());
}

TEST(SearchProbe, TheIndexIsAskedForTheLongestPartWithoutCommonTrigrams) {
  const QSet<QString> Common = {QStringLiteral("инв"), QStringLiteral("нв0")};
  const struct {
    const char* Fragment;
    const char* Part;
  } Cases[] = {
      {"нв0424", "в0424"},        // the common trigram at the start
      {"инв0424", "в0424"},       // two of them
      {"12нв034", "12нв"},        // one in the middle: the first of the longest parts
      {"ab-нв0-cdef", "в0-cdef"}, // the longer part after it
      {"инв", "инв"},             // nothing left: the fragment itself
      {"нв0", "нв0"},             //
      {"инв0", "инв0"},           // what is left is too short
      {"0424", "0424"},           // nothing common
      {"ab", "ab"},               // too short for trigrams
  };
  for (const auto& C : Cases)
    EXPECT_EQ(RarePart(QString::fromUtf8(C.Fragment), Common), QString::fromUtf8(C.Part))
        << C.Fragment;
  EXPECT_EQ(RarePart(QStringLiteral("нв0424"), {}), QStringLiteral("нв0424"));
}
