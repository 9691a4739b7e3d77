#pragma once

#include <functional>
#include <optional>
#include <string>

namespace eng {

// The game's side of the web page that holds it (web build only). The page mounts the
// data folder on the browser's storage and reads it back before the program starts,
// writes it back after every save and when the page is hidden or closed, and shows
// its own loading screen until the first frame is drawn.
class BrowserPage {
 public:
  // Where the page mounts the data folder.
  static constexpr const char* kDataDir = "/data";

  // Why the browser's storage could not be opened (a private window, a full disk);
  // empty when saves reach it.
  static std::optional<std::string> StorageProblem();

  // Hands the frame loop to the browser: `frame` runs once per animation frame until
  // it returns false, then `finish` runs once and its exit code and message go to the
  // page. Returns at once; the program lives on in the page.
  static void RunFrames(std::function<bool()> frame,
                        std::function<int(std::string& message)> finish);
  // Tells the page that the program stopped, with its exit code and, on an error, why;
  // the page shows the message instead of a blank canvas.
  static void Ended(int code, const std::string& message);
  // The page's loading screen gives way to the game.
  static void FirstFrameDrawn();
  // What the page's holeReport() answers: the run's report as JSON text.
  static void SetReport(std::function<std::string()> report);
};

}  // namespace eng
