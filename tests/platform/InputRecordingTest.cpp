/*
 * Checks that recorded player input survives the trip through its text file and that damaged
 * recordings are refused with a useful message. One test writes events with an InputRecorder and
 * loads the file into an InputReplay; others hand text straight to Parse, whose second argument is
 * the name expected in the error. Failures return false and fill the error string, which is
 * searched for fragments, so the wording around them can change freely.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/wiring/InputRecorder.h"
#include "app/wiring/InputReplay.h"
#include "support/SceneFixture.h"

namespace {

using eng::InputEvent;
using Type = eng::InputEvent::Type;

TEST(InputRecordingTest, WhatIsWrittenReadsBackExactlyFrameByFrame) {
  testing_support::TempDir dir;
  const auto file = dir / "run.input";
  // Positions that print with many digits must come back bit for bit.
  const std::vector<InputReplay::Entry> events{
      {0, InputEvent::Pointer(Type::PointerDown, {540.0f, 384.0f})},
      {0, InputEvent::Pointer(Type::PointerMove, {540.1234567f, 384.0f})},
      {7, InputEvent::Pointer(Type::PointerMove, {1.0f / 3.0f, 1e-7f})},
      {7, InputEvent::KeyPress(eng::Key::Left, true)},
      {9, InputEvent::KeyPress(eng::Key::Left, false)},
      {12, InputEvent::Pointer(Type::PointerUp, {-20.5f, 2000.25f})},
  };
  InputRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(file, 1080, 1920, error)) << error;
  for (const auto& e : events) recorder.Write(e.frame, e.event);
  // The recorder is still in scope when the file is loaded, so Finish itself must leave a complete
  // file on disk. Its 30 becomes the end frame, well past the last event at 12.
  recorder.Finish(30);

  InputReplay replay;
  ASSERT_TRUE(replay.Load(file, error)) << error;
  EXPECT_EQ(replay.screenWidth(), 1080);
  EXPECT_EQ(replay.screenHeight(), 1920);
  ASSERT_EQ(replay.endFrame(), 30);
  // A size mismatch stops the test here, because the loop indexes the replay's entries by
  // positions in events.
  ASSERT_EQ(replay.entries().size(), events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(replay.entries()[i].frame, events[i].frame) << i;
    EXPECT_EQ(replay.entries()[i].event, events[i].event) << i;
  }
  // EventsBefore(n) gives just the events recorded for frame n, not all earlier ones: 7 yields two
  // although four events have frames up to 7, and 8 yields none.
  EXPECT_EQ(replay.EventsBefore(0).size(), 2u);
  EXPECT_EQ(replay.EventsBefore(7).size(), 2u);
  EXPECT_TRUE(replay.EventsBefore(8).empty());
}

TEST(InputRecordingTest, BrokenRecordingsNameTheFileAndLine) {
  struct Case {
    const char* text;
    const char* where;
    const char* what;
  };
  const Case cases[] = {
      {"", "run.input:0", "empty"},
      {"some other file\n", "run.input:1", "not an input recording"},
      {"hole-input 7\n", "run.input:1", "version 7"},
      {"hole-input 1\nscreen 0 10\n", "run.input:2", "positive"},
      {"hole-input 1\n3 down 10\n", "run.input:2", "X Y"},
      {"hole-input 1\n3 down 10 nan\n", "run.input:2", "finite"},
      {"hole-input 1\nabc down 1 2\n", "run.input:2", "frame number"},
      {"hole-input 1\n-1 up 1 2\n", "run.input:2", "frame number"},
      {"hole-input 1\n5 up 1 2\n\n4 up 1 2\n", "run.input:4", "after frame 5"},
      {"hole-input 1\n5 jump 1 2\n", "run.input:2", "down, move, up"},
      {"hole-input 1\n5 key tab\n", "run.input:2", "key the game knows"},
      {"hole-input 1\n5 end\n6 key r\n", "run.input:3", "follow"},
      {"hole-input 1\n9223372036854775807 end\n", "run.input:2", "frame number from 0 to"},
      {"hole-input 1\n5 key space\n# the run died here\n", "run.input:3", "no \"end\" line"},
  };
  for (const Case& c : cases) {
    InputReplay replay;
    std::string error;
    EXPECT_FALSE(replay.Parse(c.text, "run.input", error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.text << " -> " << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(InputRecordingTest, CommentsAndBlankLinesAreSkipped) {
  InputReplay replay;
  std::string error;
  // The comment stands before the header, so the header need not be the very first line.
  ASSERT_TRUE(replay.Parse("# steering check\nhole-input 1\n\n2 key space\n9 end\n", "x", error))
      << error;
  EXPECT_EQ(replay.endFrame(), 9);
  ASSERT_EQ(replay.EventsBefore(2).size(), 1u);
  EXPECT_EQ(replay.EventsBefore(2)[0].key, eng::Key::Space);
}

TEST(InputRecordingTest, AMissingFileIsNamed) {
  InputReplay replay;
  std::string error;
  EXPECT_FALSE(replay.Load("/nonexistent/run.input", error));
  EXPECT_NE(error.find("/nonexistent/run.input"), std::string::npos) << error;
}

}  // namespace
