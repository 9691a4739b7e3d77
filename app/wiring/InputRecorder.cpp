#include "app/wiring/InputRecorder.h"

#include <fmt/format.h>

bool InputRecorder::Open(const std::filesystem::path& file, int screenWidth, int screenHeight,
                         std::string& error) {
  out_.open(file, std::ios::out | std::ios::trunc);
  if (!out_) {
    error = "cannot write the input recording " + file.string();
    return false;
  }
  out_ << kMagic << ' ' << kVersion << '\n'
       << "screen " << screenWidth << ' ' << screenHeight << '\n';
  out_.flush();
  return true;
}

void InputRecorder::Write(long frame, const eng::InputEvent& event) {
  if (!out_.is_open()) return;
  // Nine significant digits bring every float back bit for bit, so a replay
  // steers exactly as far as the recorded run did.
  if (event.isPointer())
    out_ << fmt::format("{} {} {:.9g} {:.9g}\n", frame, eng::EventTypeName(event.type),
                        event.position.x, event.position.y);
  else
    out_ << frame << ' ' << eng::EventTypeName(event.type) << ' ' << eng::KeyName(event.key)
         << '\n';
  out_.flush();
}

void InputRecorder::Finish(long frames) {
  if (!out_.is_open()) return;
  out_ << frames << " end\n";
  out_.close();
}
