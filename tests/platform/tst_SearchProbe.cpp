// What part of a fragment the trigram index is asked for on PostgreSQL: the
// trigrams many rows hold are told from the server's sample of the texts,
// and the index gets the longest part of the fragment without them.
#include "PostgresProbe.h"

#include <gtest/gtest.h>

using namespace PostgresProbe;

TEST(SearchProbe, TheCommonTrigramsAreThoseOfATwentiethOfTheRowsTheSampleStandsFor) {
  // A value held by half the rows, and twenty histogram values that share
  // the other half: a fortieth each.
  QList<TSampleValue> Sample = {{QStringLiteral("sn-1 инв01"), 0.5}};
  for (int N = 10; N < 30; ++N)
    Sample.append({QStringLiteral("sn-%1 инв%1").arg(N)});
  const QSet<QString> Common = CommonGrams(Sample);
  // All rows, half of them, three quarters ("sn-1 " and "sn-1N"), a quarter.
  for (const char* Gram : {"инв", "sn-", "в01", "n-1", "n-2"})
    EXPECT_TRUE(Common.contains(QString::fromUtf8(Gram))) << Gram;
  // A fortieth: one histogram value.
  for (const char* Gram : {"в25", "-25", "25 "})
    EXPECT_FALSE(Common.contains(QString::fromUtf8(Gram))) << Gram;
  // A trigram held three times by one text of thirty counts once.
  QList<TSampleValue> Repeated = {{QStringLiteral("ааааа")}};
  for (int N = 1; N < 30; ++N)
    Repeated.append({QString::number(N)});
  EXPECT_FALSE(CommonGrams(Repeated).contains(QStringLiteral("ааа")));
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
