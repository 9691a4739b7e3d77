/*
 * Turns the text of an input recording into a list of events in frame order and hands them out one
 * frame at a time. Load reads the file's bytes and leaves all checking to Parse, which takes the
 * text line by line and stops at the first line it cannot accept. Parse refuses frame numbers that
 * go down, and EventsBefore relies on that order for its binary search. After a false return the
 * members hold whatever was read before the bad line, so use them only after true.
 */
#include "app/wiring/InputReplay.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "app/wiring/InputRecorder.h"
#include "engine/core/NumberText.h"

namespace {

// A day of play at 60 frames a second. A replay runs to its end frame, so a larger one is
// a damaged file, not a run anyone played.
constexpr long kLongestRun = 60L * 60 * 60 * 24;

// Splits on any white space. The file is opened in binary mode, so a carriage return at the end of
// a line reaches this point and is dropped here.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The whole word has to be the number: for "12x" from_chars stops at the x, ptr is not end, and
// the word is refused.
template <class T>
bool Number(const std::string& word, T& value) {
  if constexpr (std::is_floating_point_v<T>) {
    return eng::ParseFloat(word, value);
  } else {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, value);
    return ec == std::errc() && ptr == end;
  }
}

}  // namespace

bool InputReplay::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file.string() + ": cannot read the input recording";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string(), error);
}

bool InputReplay::Parse(const std::string& text, const std::string& name, std::string& error) {
  entries_.clear();
  end_.reset();
  screenWidth_ = screenHeight_ = 0;
  std::istringstream in(text);
  int lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(lineNo) + ": " + what;
    return false;
  };
  bool sawMagic = false;
  long lastFrame = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNo;
    const auto w = Words(line);
    // Blank lines and # lines are skipped after lineNo has counted them, so the line in an error
    // message matches the file.
    if (w.empty() || w[0][0] == '#') continue;
    if (!sawMagic) {
      int version = 0;
      if (w.size() != 2 || w[0] != InputRecorder::kMagic || !Number(w[1], version))
        return fail(std::string("not an input recording (expected \"") + InputRecorder::kMagic +
                    " " + std::to_string(InputRecorder::kVersion) + "\")");
      if (version != InputRecorder::kVersion)
        return fail("recording version " + w[1] + " is not supported (this game reads " +
                    std::to_string(InputRecorder::kVersion) + ")");
      sawMagic = true;
      continue;
    }
    // This line is optional; without it both sizes stay 0.
    if (w[0] == "screen") {
      if (w.size() != 3 || !Number(w[1], screenWidth_) || !Number(w[2], screenHeight_) ||
          screenWidth_ <= 0 || screenHeight_ <= 0)
        return fail("expected \"screen WIDTH HEIGHT\" with positive sizes");
      continue;
    }
    if (end_) return fail("nothing may follow the \"end\" line");
    long frame = 0;
    if (!Number(w[0], frame) || frame < 0 || frame > kLongestRun)
      return fail("expected a frame number from 0 to " + std::to_string(kLongestRun) +
                  ", found \"" + w[0] + "\"");
    // Equal numbers pass, since several events can fall before one frame: 12, 12, 13 is accepted,
    // 13, 12 is not.
    if (frame < lastFrame)
      return fail("frame " + w[0] + " comes after frame " + std::to_string(lastFrame));
    lastFrame = frame;
    // The end line has passed the order check above, so the end frame is never below the last
    // event's frame.
    if (w.size() == 2 && w[1] == "end") {
      end_ = frame;
      continue;
    }
    const auto type = w.size() > 1 ? eng::EventTypeFromName(w[1]) : std::nullopt;
    if (!type) return fail("expected down, move, up, key, keyup or end after the frame number");
    eng::InputEvent e;
    e.type = *type;
    if (e.isPointer()) {
      if (w.size() != 4 || !Number(w[2], e.position.x) || !Number(w[3], e.position.y) ||
          !std::isfinite(e.position.x) || !std::isfinite(e.position.y))
        return fail("expected \"FRAME " + w[1] + " X Y\" with finite pixel positions");
    } else {
      const auto key = w.size() == 3 ? eng::KeyFromName(w[2]) : std::nullopt;
      if (!key) return fail("expected \"FRAME " + w[1] + " KEY\" with a key the game knows");
      e.key = *key;
    }
    entries_.push_back({frame, e});
  }
  if (!sawMagic) return fail("empty input recording");
  // The recorder writes its lines as they happen, so a run that died leaves no end line.
  if (!end_) return fail("no \"end\" line: the recording stops before its run ended");
  return true;
}

// With entries at frames 3, 5, 5 and 8, frame 5 yields two events; for frame 4 the search stops at
// the first 5 and yields none. No position is kept between calls, so frames may be asked for in
// any order.
std::vector<eng::InputEvent> InputReplay::EventsBefore(long frame) const {
  auto lo = std::lower_bound(entries_.begin(), entries_.end(), frame,
                             [](const Entry& e, long f) { return e.frame < f; });
  std::vector<eng::InputEvent> out;
  for (auto it = lo; it != entries_.end() && it->frame == frame; ++it) out.push_back(it->event);
  return out;
}
