/*
 * Connects the program to its web page through optional hooks on the page's Module object and two
 * exported C functions. RunFrames gives the browser a callback that runs until the frame function
 * returns false; then the finish function supplies the exit code and message passed to Ended. A
 * report source set through SetReport is kept until the page calls hole_report.
 */
#include "engine/platform/BrowserPage.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "engine/prefs/Prefs.h"

namespace eng {

namespace {

struct Loop {
  std::function<bool()> frame;
  std::function<int(std::string&)> finish;
};

std::function<std::string()>& ReportSource() {
  static std::function<std::string()> source;
  return source;
}

void RunOneFrame(void* arg) {
  auto* loop = static_cast<Loop*>(arg);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  // Ownership of the heap-allocated Loop is taken back here, after the main loop is cancelled, so
  // it outlives the finish call and is then freed.
  std::unique_ptr<Loop> ended(loop);
  std::string message;
  const int code = ended->finish(message);
  BrowserPage::Ended(code, message);
}

}  // namespace

std::optional<std::string> BrowserPage::StorageProblem() {
  char* text = reinterpret_cast<char*>(EM_ASM_INT({
    const problem = Module.holeStorageProblem;
    return problem ? stringToNewUTF8(String(problem)) : 0;
  }));
  // The script returns 0 for no problem, otherwise a string it allocated with malloc, which must
  // be copied and then freed here.
  if (!text) return std::nullopt;
  std::string problem(text);
  free(text);
  return problem;
}

void BrowserPage::RunFrames(std::function<bool()> frame,
                            std::function<int(std::string& message)> finish) {
  auto* loop = new Loop{std::move(frame), std::move(finish)};
  // Frames follow the browser's animation frames; the game paces its own steps.
  emscripten_set_main_loop_arg(RunOneFrame, loop, 0, 0);
}

void BrowserPage::Ended(int code, const std::string& message) {
  EM_ASM(
      {
        if (Module.holeEnded) Module.holeEnded($0, UTF8ToString($1));
      },
      code, message.c_str());
}

void BrowserPage::FirstFrameDrawn() {
  EM_ASM({
    if (Module.holeFirstFrame) Module.holeFirstFrame();
  });
}

void BrowserPage::SetReport(std::function<std::string()> report) {
  ReportSource() = std::move(report);
}

}  // namespace eng

// Called by the page.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* hole_report() {
  // Static, so the returned pointer stays valid for the page until the next call.
  static std::string text;
  const auto& source = eng::ReportSource();
  text = source ? source() : "null";
  return text.c_str();
}

// The page is being hidden or closed: what is still in memory goes to disk first.
EMSCRIPTEN_KEEPALIVE void hole_save() {
  eng::Prefs::Default().Save();
}
}
