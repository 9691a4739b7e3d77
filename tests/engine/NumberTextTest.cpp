/*
 * Holds eng::ShortestText and eng::ParseFloat to the behaviour of std::to_chars and
 * std::from_chars. Chosen cases cover the edges, and random bit patterns cover the rest of the
 * float range. Texts must match exactly, and values read back are compared by their bits. The
 * random seeds are fixed, so a failure repeats on the next run.
 */
#include "engine/core/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

// What the desktop's standard library writes; the game's files were written with it.
std::string StandardText(float f) {
  char buf[64];
  // Without a format argument, to_chars writes the shortest text that reads back to the same
  // float. It adds no terminator, so the end comes from res.ptr.
  const auto res = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, res.ptr);
}

float FromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

TEST(NumberText, WritesWhatTheStandardLibraryWrites) {
  // The library takes the shorter of plain and exponent notation, and plain on a tie: 0.001 stays
  // "0.001", while 1e-4 becomes "1e-04". The list has values on both sides of such switches, both
  // zeros, denormals such as 1e-45, and the largest float.
  const float cases[] = {0.0f,
                         -0.0f,
                         1.0f,
                         -1.0f,
                         0.1f,
                         0.5f,
                         123.25f,
                         1e-4f,
                         1e-5f,
                         0.001f,
                         1e7f,
                         1e8f,
                         123456789.0f,
                         1e15f,
                         1e16f,
                         1e20f,
                         3.4028235e38f,
                         1.17549435e-38f,
                         1e-45f,
                         1.5e-40f,
                         16777216.0f,
                         0.3333333f,
                         2.5e-3f,
                         100.0f,
                         1234567.0f,
                         12345678.0f,
                         0.000123f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
  for (float f : cases) EXPECT_EQ(eng::ShortestText(f), StandardText(f)) << StandardText(f);
  EXPECT_EQ(eng::ShortestText(std::numeric_limits<float>::quiet_NaN()), "nan");
}

TEST(NumberText, WritesWhatTheStandardLibraryWritesForEveryKindOfBitPattern) {
  std::mt19937 random(7);
  int mismatches = 0;
  for (int i = 0; i < 200000; ++i) {
    const float f = FromBits(random());
    // A NaN's sign bit can change what the library writes, so these patterns are left out.
    if (std::isnan(f)) continue;
    // The count rises only when the texts differ; the first five are printed and the rest just
    // counted, so a broad failure does not flood the log.
    if (eng::ShortestText(f) != StandardText(f) && ++mismatches <= 5)
      ADD_FAILURE() << StandardText(f) << " written as " << eng::ShortestText(f);
  }
  // Values a game holds: small magnitudes with few digits, where plain text wins.
  for (int i = -100000; i <= 100000; ++i) {
    // Mixes a fraction exact in binary with one that is not: i = 64 gives about 1.0064, and the
    // ends are near -1572.5 and 1572.5.
    const float f = static_cast<float>(i) / 64.0f + static_cast<float>(i) * 1e-4f;
    if (eng::ShortestText(f) != StandardText(f) && ++mismatches <= 5)
      ADD_FAILURE() << StandardText(f) << " written as " << eng::ShortestText(f);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberText, ReadsWhatTheStandardLibraryReads) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {{"0", true},     {"-0", true},        {"1.5", true},
                        {"1e+20", true}, {"2.5e-3", true},    {".5", true},
                        {"5.", true},    {"1e-45", true},     {"3.4028235e38", true},
                        {"inf", true},   {"-Infinity", true}, {"nan", true},
                        {"", false},     {"-", false},        {"+1", false},
                        {" 1", false},   {"1 ", false},       {"1x", false},
                        {"0x10", false}, {"1e", false},       {"1e999", false},
                        {"--1", false},  {"e5", false}};
  for (const Case& c : cases) {
    const std::string text = c.text;
    float standard = 0, ours = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), standard);
    // The whole text must be consumed. "1x" and "1e" both parse as 1 but leave a character over,
    // so they count as failures.
    const bool standardOk = res.ec == std::errc() && res.ptr == text.data() + text.size();
    // Checks the table itself against the library before ParseFloat is held to it.
    EXPECT_EQ(standardOk, c.ok) << "standard library on \"" << text << "\"";
    EXPECT_EQ(eng::ParseFloat(text, ours), c.ok) << '"' << text << '"';
    if (c.ok && !std::isnan(standard)) {
      // Compares bits because == would treat -0 and 0 as equal.
      EXPECT_EQ(std::memcmp(&ours, &standard, sizeof ours), 0) << '"' << text << '"';
    }
  }
}

TEST(NumberText, ReadsBackEveryFloatItWrites) {
  std::mt19937 random(11);
  for (int i = 0; i < 100000; ++i) {
    const float f = FromBits(random());
    // Infinities and NaN are skipped; each finite pattern, denormals included, must survive the
    // round trip bit for bit.
    if (!std::isfinite(f)) continue;
    float back = 0;
    ASSERT_TRUE(eng::ParseFloat(eng::ShortestText(f), back)) << eng::ShortestText(f);
    EXPECT_EQ(std::memcmp(&back, &f, sizeof f), 0) << eng::ShortestText(f);
  }
}

}  // namespace
