/*
 * Checks how the publisher settings are read from publisher.json in the asset directory and
 * overridden key by key by a file of the same name in the data directory. Bad input does not make
 * loading throw: a fault becomes a message in problems that names the file, and the setting
 * concerned stays unset or takes its default. The tests write one or both files to temporary
 * directories, call Load and compare values and messages; the final one loads the shipped file.
 */
#include <gtest/gtest.h>

#include <string>

#include "publisher/PublisherSettings.h"
#include "support/SceneFixture.h"

namespace {

using Larkspur::PublisherSettings;
using testing_support::TempDir;
using testing_support::WriteFile;

// The length matters: 86 characters are accepted as a key, while the 16 of "short-secret-key" in a
// later test are refused.
const std::string kKey(86, 'k');

// Sets all the keys the loader asks for, so a problem seen by a test that starts from this text
// comes from what the test changed.
std::string CompleteFile() {
  return R"({"adSdkKey": ")" + kKey + R"(",
    "iOS_IS_AdUnitID": "i-is", "iOS_RV_AdUnitID": "i-rv", "iOS_BN_AdUnitID": "i-bn",
    "AOS_IS_AdUnitID": "a-is", "AOS_RV_AdUnitID": "a-rv", "AOS_BN_AdUnitID": "a-bn",
    "accessEndpoint": "https://collector.test/client/access",
    "accessTestEndpoint": "http://127.0.0.1:9999/client/access",
    "interstitialInterval": 25})";
}

// Both texts must occur in the same message. Otherwise a file named in one problem and a key named
// in another would count as a match.
bool AnyProblemMentions(const PublisherSettings& s, const std::string& a, const std::string& b) {
  for (const auto& p : s.problems)
    if (p.find(a) != std::string::npos && p.find(b) != std::string::npos) return true;
  return false;
}

class SettingsTest : public ::testing::Test {
 protected:
  TempDir assets;
  TempDir data;
  // The data directory is empty unless a test writes to it, and a missing override file is not a
  // problem.
  PublisherSettings Load() { return PublisherSettings::Load(assets.path(), data.path()); }
};

TEST_F(SettingsTest, CompleteFileLoadsEveryValueWithoutProblems) {
  WriteFile(assets / "publisher.json", CompleteFile());
  const auto s = Load();
  EXPECT_TRUE(s.problems.empty());
  EXPECT_EQ(s.adSdkKey, kKey);
  EXPECT_EQ(s.AOS_IS_AdUnitID, "a-is");
  EXPECT_EQ(s.AOS_BN_AdUnitID, "a-bn");
  EXPECT_EQ(s.iOS_RV_AdUnitID, "i-rv");
  EXPECT_EQ(s.accessEndpoint, "https://collector.test/client/access");
  EXPECT_EQ(s.accessTestEndpoint, "http://127.0.0.1:9999/client/access");
  EXPECT_EQ(s.interstitialInterval, 25.0f);
}

TEST_F(SettingsTest, TestEndpointDefaultsToLocalCollector) {
  WriteFile(assets / "publisher.json", R"({"adSdkKey": ")" + kKey + R"("})");
  // The default applies once the asset file has been read, even with most keys left out. Without
  // any asset file the endpoint stays unset instead.
  EXPECT_EQ(Load().accessTestEndpoint, "http://127.0.0.1:8888/client/access");
}

TEST_F(SettingsTest, DataDirectoryOverridesKeyByKey) {
  WriteFile(assets / "publisher.json", CompleteFile());
  // Keys left out here are not reported: an override file need not be complete, only the asset
  // file.
  WriteFile(data / "publisher.json", R"({"interstitialInterval": 5, "AOS_IS_AdUnitID": "mine"})");
  const auto s = Load();
  EXPECT_TRUE(s.problems.empty());
  EXPECT_EQ(s.interstitialInterval, 5.0f);
  EXPECT_EQ(s.AOS_IS_AdUnitID, "mine");
  EXPECT_EQ(s.AOS_RV_AdUnitID, "a-rv");
  EXPECT_EQ(s.adSdkKey, kKey);
}

TEST_F(SettingsTest, MissingShippedFileNamesTheFileAndLeavesEverythingOff) {
  const auto s = Load();
  // One message stands for the whole file, not one for each key it should have held.
  ASSERT_EQ(s.problems.size(), 1u);
  EXPECT_NE(s.problems[0].find((assets / "publisher.json").string()), std::string::npos);
  EXPECT_FALSE(s.adSdkKey);
  EXPECT_FALSE(s.AOS_IS_AdUnitID);
  EXPECT_FALSE(s.accessTestEndpoint) << "the message says the access report stays off";
  EXPECT_EQ(s.interstitialInterval, 0.0f);
}

TEST_F(SettingsTest, BrokenJsonNamesTheFileAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* says;
  };
  // The cases are text that is cut short, a number too large even for a double, whose limit is
  // about 1.8e308, and valid JSON that is no object. The first two expect the JSON library's own
  // wording, so a library with different messages fails here.
  for (const Case& c : {Case{"{\"adSdkKey\": ", "invalid JSON: [json.exception.parse_error.101]"},
                        Case{"{\"interstitialInterval\": 1e400}",
                             "invalid JSON: [json.exception.out_of_range.406] number overflow"},
                        Case{"[1, 2]", "not a JSON object"}}) {
    SCOPED_TRACE(c.text);
    WriteFile(assets / "publisher.json", c.text);
    const auto s = Load();
    EXPECT_TRUE(AnyProblemMentions(s, (assets / "publisher.json").string(), c.says));
    EXPECT_FALSE(s.adSdkKey);
    EXPECT_EQ(s.interstitialInterval, 0.0f);
  }
}

// A value of the wrong shape names the file and the key, turns that key off (a
// number takes its default), and never repeats the value (the key is an account secret).
TEST_F(SettingsTest, WrongTypesNameFileAndKeyAndTurnTheKeyOffOrToItsDefault) {
  using S = PublisherSettings;
  struct Case {
    std::string key;
    std::string json;
    // Tells whether the key still has a value. The interval is a plain number, so for it "set"
    // means different from the default 0.
    bool (*isSet)(const S&);
  };
  // The last two numbers fit a double but exceed the largest float, about 3.403e38. As 3.5e38 is
  // only just above it, a limit set slightly too high would be noticed.
  const Case cases[] = {
      {"adSdkKey", "12345", [](const S& s) { return s.adSdkKey.has_value(); }},
      {"adSdkKey", "\"short-secret-key\"", [](const S& s) { return s.adSdkKey.has_value(); }},
      {"AOS_IS_AdUnitID", "[\"a\"]", [](const S& s) { return s.AOS_IS_AdUnitID.has_value(); }},
      {"accessEndpoint", "true", [](const S& s) { return s.accessEndpoint.has_value(); }},
      {"accessTestEndpoint", "null", [](const S& s) { return s.accessTestEndpoint.has_value(); }},
      {"interstitialInterval", "\"thirty\"",
       [](const S& s) { return s.interstitialInterval != 0.0f; }},
      {"interstitialInterval", "-1", [](const S& s) { return s.interstitialInterval != 0.0f; }},
      {"interstitialInterval", "1e300", [](const S& s) { return s.interstitialInterval != 0.0f; }},
      {"interstitialInterval", "3.5e38", [](const S& s) { return s.interstitialInterval != 0.0f; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " = " + c.json);
    // The asset file holds a good value for the same key. An unset result therefore shows that a
    // bad override turns the key off and does not fall back: the interval becomes 0, not 25.
    WriteFile(assets / "publisher.json", CompleteFile());
    WriteFile(data / "publisher.json", "{\"" + c.key + "\": " + c.json + "}");
    const auto s = Load();
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_TRUE(AnyProblemMentions(s, (data / "publisher.json").string(), "\"" + c.key + "\""));
    EXPECT_EQ(s.problems[0].find("short-secret-key"), std::string::npos);
    EXPECT_FALSE(c.isSet(s));
    EXPECT_EQ(s.AOS_RV_AdUnitID, "a-rv");
  }
}

TEST_F(SettingsTest, MissingAndUnknownKeysAreNamed) {
  WriteFile(assets / "publisher.json", R"({"adSdkKy": "x", "AOS_IS_AdUnitID": "a-is"})");
  const auto s = Load();
  const auto file = (assets / "publisher.json").string();
  // A misspelt key gives two messages, one for the unknown name and one for the right name that is
  // missing.
  EXPECT_TRUE(AnyProblemMentions(s, file, "\"adSdkKy\""));
  EXPECT_TRUE(AnyProblemMentions(s, file, "\"adSdkKey\" is missing"));
  EXPECT_TRUE(AnyProblemMentions(s, file, "\"AOS_BN_AdUnitID\" is missing"));
  EXPECT_FALSE(AnyProblemMentions(s, file, "\"AOS_IS_AdUnitID\""));
  EXPECT_EQ(s.AOS_IS_AdUnitID, "a-is");
  // An interval left out opens the gate, as its default of 0 does.
  EXPECT_FALSE(AnyProblemMentions(s, file, "interstitialInterval"));
  EXPECT_EQ(s.interstitialInterval, 0.0f);
}

TEST(ShippedSettings, AssetFileIsCompleteAndValid) {
  const auto s = PublisherSettings::Load(HOLE_TEST_SOURCE_DIR "/assets", {});
  // Missing and unknown keys are reported here as well as bad values, so an empty list also shows
  // that the shipped file is complete.
  EXPECT_TRUE(s.problems.empty());
  EXPECT_TRUE(s.adSdkKey);
  EXPECT_EQ(s.accessTestEndpoint, "http://127.0.0.1:8888/client/access");
}

}  // namespace
