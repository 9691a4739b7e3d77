#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/input/InputEvent.h"

// Writes every input event the game takes, with the number of the frame it was
// taken before, to a text file that InputReplay plays back:
//   hole-input 1
//   screen 1080 1920
//   12 down 540 960
//   13 move 552.5 960
//   40 key space
//   3600 end
// Lines are flushed as they are written, so a run that dies still leaves what it did.
class InputRecorder {
 public:
  static constexpr const char* kMagic = "hole-input";
  static constexpr int kVersion = 1;

  // False with the reason in `error` when the file cannot be written.
  bool Open(const std::filesystem::path& file, int screenWidth, int screenHeight,
            std::string& error);
  void Write(long frame, const eng::InputEvent& event);
  // Marks the frame the run ended at; a replay stops there.
  void Finish(long frames);

  bool isOpen() const { return out_.is_open(); }

 private:
  std::ofstream out_;
};
