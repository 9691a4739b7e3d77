/*
 * Checks the game's lookup helpers against tables of input and expected output, and pins the
 * numbers behind the enumerations.
 */
#include <gtest/gtest.h>

#include "game/Definition.h"
#include "game/Util.h"

namespace {

// Levels below 0 read as level 0 and levels above 2 as level 2. A difficulty outside 0 to 3, such
// as 7 or -1, gets the row of difficulty 3: 0.5 at level 1, 1.9 at level 2.
TEST(Definition, SubLevelRatioTable) {
  struct Case {
    int level;
    int diff;
    float expected;
  } cases[] = {
      {0, 0, 0.4f}, {1, 0, 0.4f}, {2, 0, 0.6f},   {0, 1, 0.43f}, {1, 1, 0.43f},
      {2, 1, 1.0f}, {5, 1, 1.0f}, {-1, 1, 0.43f}, {0, 2, 0.47f}, {2, 2, 1.4f},
      {0, 3, 0.5f}, {2, 3, 1.9f}, {1, 7, 0.5f},   {2, -1, 1.9f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Definition::GetSubLevelRatio(c.level, static_cast<StageDifficulty>(c.diff)),
              c.expected)
        << "level " << c.level << " difficulty " << c.diff;
}

// These numbers live outside the enumerations too: stage templates store the difficulty as a
// number, and a camera type is the index of its set-up.
TEST(Definition, EnumerationValuesAreStable) {
  EXPECT_EQ(static_cast<int>(GameState::DEATH), 5);
  EXPECT_EQ(static_cast<int>(CameraType::CHEST), 8);
  EXPECT_EQ(static_cast<int>(CameraType::LEVEL3), 6);
  EXPECT_EQ(static_cast<int>(ObstacleUnitType::PARTITON), 1);
  EXPECT_EQ(static_cast<int>(ObstacleTriggerType::TRANSLATE), 3);
  EXPECT_EQ(static_cast<int>(StageDifficulty::CHEAT), 3);
  EXPECT_EQ(static_cast<int>(EndTheme::VEHICLE), 2);
  EXPECT_STREQ(GameStateName(GameState::END_SCENE), "END_SCENE");
}

// A short form doubles each digit, so an alpha of 8 becomes 0x88, and a missing alpha means
// opaque. Names match in either case. Text that cannot be read gives all zeros, including hex
// digits without the leading #.
TEST(Util, ToColorParsesHtmlColours) {
  struct Case {
    const char* text;
    eng::Color expected;
  } cases[] = {
      {"#F37200", {243 / 255.f, 114 / 255.f, 0, 1}},
      {"#69448e", {0x69 / 255.f, 0x44 / 255.f, 0x8e / 255.f, 1}},
      {"#f00", {1, 0, 0, 1}},
      {"#f008", {1, 0, 0, 0x88 / 255.f}},
      {"#00FF0080", {0, 1, 0, 0x80 / 255.f}},
      {"teal", {0, 0x80 / 255.f, 0x80 / 255.f, 1}},
      {"Red", {1, 0, 0, 1}},
      {"", {0, 0, 0, 0}},
      {"#12345", {0, 0, 0, 0}},
      {"#GG0000", {0, 0, 0, 0}},
      {"F37200", {0, 0, 0, 0}},
      {"notacolour", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const eng::Color got = Util::ToColor(c.text);
    EXPECT_FLOAT_EQ(got.r, c.expected.r) << c.text;
    EXPECT_FLOAT_EQ(got.g, c.expected.g) << c.text;
    EXPECT_FLOAT_EQ(got.b, c.expected.b) << c.text;
    EXPECT_FLOAT_EQ(got.a, c.expected.a) << c.text;
  }
}

}  // namespace
