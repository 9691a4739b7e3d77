#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/SceneFixture.h"

// Last: Xlib's macros (DestroyAll, None, ...) would clash with the names above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kXvfb = "/usr/bin/Xvfb";

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* At(int x, int y) const {
    return &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                 4];
  }
};

std::optional<Picture> LoadPng(const fs::path& file) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 4);
  if (!data) return std::nullopt;
  p.rgba.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
  stbi_image_free(data);
  return p;
}

// A virtual X server of our own for each test, on a display number it picks.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kXvfb, X_OK) != 0)
      GTEST_SKIP() << kXvfb << " is not installed (scripts/setup installs the xvfb package)";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      const std::string fd = std::to_string(fds[1]);
      execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
            "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    ASSERT_GT(n, 0) << "Xvfb did not start";
    display_ = ":" + std::string(buf, static_cast<size_t>(n - (buf[n - 1] == '\n' ? 1 : 0)));
  }
  void TearDown() override {
    if (game_ > 0) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  // Starts the game in a window on our display.
  void StartGame(const std::string& flags) {
    const std::string cmd = "exec " + std::string(HOLE_TEST_BIN_DIR) + "/hole --data " +
                            data.path().string() + " --log-level warn " + flags + " >" +
                            (scratch / "stdout.txt").string() + " 2>" +
                            (scratch / "stderr.txt").string();
    game_ = fork();
    if (game_ == 0) {
      setenv("DISPLAY", display_.c_str(), 1);
      unsetenv("WAYLAND_DISPLAY");
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // The game's exit code, or -1 when it does not end in time.
  int WaitForExit(std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(game_, &status, WNOHANG) == game_) {
        game_ = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  static bool WaitForFile(const fs::path& file, std::chrono::seconds limit) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      std::error_code ec;
      if (fs::exists(file, ec) && fs::file_size(file, ec) > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  // Asks the game's window to close as a window manager does for its close
  // button: a WM_DELETE_WINDOW message to the window named "hole".
  bool CloseGameWindow() {
    Display* x = XOpenDisplay(display_.c_str());
    if (!x) return false;
    const Window w = FindByName(x, DefaultRootWindow(x), "hole");
    if (w) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(x, w, False, NoEventMask, &e);
      XFlush(x);
    }
    XCloseDisplay(x);
    return w != 0;
  }

  static Window FindByName(Display* x, Window w, const char* name) {
    char* found = nullptr;
    if (XFetchName(x, w, &found) && found) {
      const bool match = std::strcmp(found, name) == 0;
      XFree(found);
      if (match) return w;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &count)) return 0;
    Window result = 0;
    for (unsigned int i = 0; i < count && !result; ++i) result = FindByName(x, children[i], name);
    if (children) XFree(children);
    return result;
  }

  std::string Err() const { return testing_support::ReadFile(scratch / "stderr.txt"); }
  std::string Out() const { return testing_support::ReadFile(scratch / "stdout.txt"); }

  testing_support::TempDir data;
  testing_support::TempDir scratch;
  std::string display_;
  pid_t xvfb_ = 0;
  pid_t game_ = 0;
};

TEST_F(WindowTest, AnAutoplayedRunIsSeenAndClosingTheWindowEndsItCleanly) {
  const fs::path shot = scratch / "play.png";
  StartGame("--autoplay --stage 1 --report json --screenshot " + shot.string() +
            " --screenshot-at 7");
  ASSERT_TRUE(WaitForFile(shot, std::chrono::seconds(90))) << Err();
  ASSERT_TRUE(CloseGameWindow()) << "no window named hole";
  ASSERT_EQ(WaitForExit(std::chrono::seconds(30)), 0) << Err();
  // It ended as a completed run: the report is there and the progress was saved.
  const auto report = nlohmann::json::parse(Out());
  EXPECT_GT(report["gameSeconds"].get<double>(), 7.0);
  EXPECT_EQ(report["state"], "PLAY");
  EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));

  const auto picture = LoadPng(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 540);
  EXPECT_EQ(picture->height, 960);
  // Sky fills the upper part of the frame, below the overlay's top bar.
  const unsigned char* sky = picture->At(270, 300);
  EXPECT_GT(sky[2], sky[0]) << "not sky-blue: " << int(sky[0]) << "," << int(sky[1]) << ","
                            << int(sky[2]);
}

TEST_F(WindowTest, TheWindowTakesItsSizeFromTheCommandLineAndEndsItselfAtItsLimit) {
  const fs::path shot = scratch / "small.png";
  StartGame("--window 360x640 --vsync off --frames 90 --screenshot " + shot.string());
  ASSERT_EQ(WaitForExit(std::chrono::seconds(60)), 0) << Err();
  const auto picture = LoadPng(shot);
  ASSERT_TRUE(picture) << Err();
  EXPECT_EQ(picture->width, 360);
  EXPECT_EQ(picture->height, 640);
}

TEST(WindowlessTest, WithoutADisplayTheGameSaysSoInOneLineAndExitsOne) {
  testing_support::TempDir data;
  testing_support::TempDir scratch;
  const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(HOLE_TEST_BIN_DIR) +
                          "/hole --log-level off --frames 5 --data " + data.path().string() +
                          " 2>" + (scratch / "err.txt").string();
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = testing_support::ReadFile(scratch / "err.txt");
  EXPECT_NE(err.find("cannot open a window"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
