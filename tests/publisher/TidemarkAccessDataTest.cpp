/*
 * Checks the access record as JSON text: writing gives seven text members in a fixed order, and
 * reading takes back just that form. The tests write a sample record, change the text or a field,
 * read it again, and compare either the fields or the reason given for the refusal.
 */
#include <gtest/gtest.h>

#include "publisher/TidemarkAccessData.h"

namespace {

using Larkspur::AccessData;

// The values are given by position, in the order in which the JSON lists them; the empty one is
// idfa.
AccessData Sample() {
  return {"KR", "unknown", "com.larkspur.hole", "0123456789abcdef0123456789abcdef", "dev-1",
          "",   "install"};
}

TEST(TidemarkAccessData, IsOneObjectOfTextsInTheFixedOrderAndReadsBack) {
  const std::string json = Sample().ToJson();
  EXPECT_EQ(json, R"({"cc":"KR","platform":"unknown","packageName":"com.larkspur.hole",)"
                  R"("cuid":"0123456789abcdef0123456789abcdef","idfv":"dev-1","idfa":"",)"
                  R"("accessType":"install"})");
  std::string why;
  const auto back = AccessData::FromJson(json, why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->ToJson(), json);
}

TEST(TidemarkAccessData, TextsAreEscapedNotSpliced) {
  AccessData d = Sample();
  // Put into the JSON without escaping, this name would close its own text and add a second
  // accessType with the value "access".
  d.packageName = "a\",\"accessType\":\"access";
  std::string why;
  const auto back = AccessData::FromJson(d.ToJson(), why);
  ASSERT_TRUE(back) << why;
  EXPECT_EQ(back->packageName, d.packageName);
  EXPECT_EQ(back->accessType, "install");
}

TEST(TidemarkAccessData, ABodyThatIsNotTheRecordIsRefusedWithTheReason) {
  const std::string good = Sample().ToJson();
  // Changes the first match in a copy of the good text. The searched part must occur in it, since
  // replacing at a position that was not found throws.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    std::string body;
    const char* reason;
  };
  // Each body differs from a good record in one respect. The swapped pair still has seven members,
  // so it gets past the count and is refused for its order.
  const Case cases[] = {
      {"not json", "not a JSON object"},
      {"[1, 2]", "not a JSON object"},
      {replaced(R"(,"idfa":"")", ""), "has 6 members, expected 7"},
      {replaced("}", R"(,"extra":"x"})"), "has 8 members, expected 7"},
      {replaced(R"("cc":"KR","platform":"unknown")", R"("platform":"unknown","cc":"KR")"),
       "member 1 is \"platform\", expected \"cc\""},
      {replaced(R"("idfa":"")", R"("idfa":null)"), "\"idfa\" must be a text, got null"},
      {replaced(R"("cc":"KR")", R"("cc":82)"), "\"cc\" must be a text, got 82"},
      {replaced(R"("install")", R"("daily")"), "\"accessType\" must be \"install\" or \"access\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    std::string why;
    EXPECT_FALSE(AccessData::FromJson(c.body, why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
}

}  // namespace
