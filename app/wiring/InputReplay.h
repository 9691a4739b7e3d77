#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputEvent.h"

// A recording made by InputRecorder, read whole before the run starts so a broken
// file is refused up front with its path and line, never halfway through a run.
class InputReplay {
 public:
  struct Entry {
    long frame;
    eng::InputEvent event;
  };

  // False with "FILE:LINE: what is wrong" in `error`.
  bool Load(const std::filesystem::path& file, std::string& error);
  // The same from text already read; `name` stands for the file in messages.
  bool Parse(const std::string& text, const std::string& name, std::string& error);

  // The events taken before frame `frame`, in recorded order.
  std::vector<eng::InputEvent> EventsBefore(long frame) const;
  // The number of frames the recorded run played, when it ended cleanly.
  std::optional<long> endFrame() const { return end_; }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  std::optional<long> end_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};
