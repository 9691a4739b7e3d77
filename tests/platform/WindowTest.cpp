#include <gtest/gtest.h>

#include <cstdlib>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/SceneFixture.h"

// Last: Xlib's macros (DestroyAll, None, ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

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

// An X authority file with one secret cookie that serves for any display number, so
// that only this test and its game can reach the server started with it.
void WriteAuthority(const fs::path& file) {
  std::random_device random;
  std::string cookie(16, '\0');
  for (char& c : cookie) c = static_cast<char>(random());
  auto field = [](const std::string& bytes) {
    return std::string{static_cast<char>(bytes.size() >> 8), static_cast<char>(bytes.size())} +
           bytes;
  };
  const std::string anyAddress = "\xff\xff";
  std::ofstream(file, std::ios::binary)
      << anyAddress << field("") << field("") << field("MIT-MAGIC-COOKIE-1") << field(cookie);
}

// A virtual X server of our own for each test. The machine runs other sessions'
// servers beside ours, and a display number alone does not keep them apart: another
// session that takes ours for its own would resize our window, and our game could
// draw on a server that is not ours. A cookie only our processes know keeps every
// other client out, and a display that refuses it is not ours and is given up.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kXvfb, X_OK) != 0)
      GTEST_SKIP() << kXvfb << " is not installed (scripts/setup installs the xvfb package)";
    WriteAuthority(scratch / "xauthority");
    setenv("XAUTHORITY", (scratch / "xauthority").c_str(), 1);
    for (int attempt = 0; attempt < 5 && !OwnDisplay(); ++attempt) StopServer();
    ASSERT_GT(xvfb_, 0) << "no X server of our own";
  }
  void TearDown() override {
    if (game_ > 0) {
      kill(game_, SIGKILL);
      waitpid(game_, nullptr, 0);
    }
    StopServer();
  }

  // Starts a server on a display number it picks; true once our cookie opens it.
  bool OwnDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    xvfb_ = fork();
    if (xvfb_ == 0) {
      close(fds[0]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 2);
      const std::string fd = std::to_string(fds[1]);
      execl(kXvfb, kXvfb, "-displayfd", fd.c_str(), "-auth", (scratch / "xauthority").c_str(),
            "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    char buf[16] = {};
    const ssize_t n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) return false;
    display_ = ":" + std::string(buf, static_cast<size_t>(n - (buf[n - 1] == '\n' ? 1 : 0)));
    Display* x = XOpenDisplay(display_.c_str());
    if (x) XCloseDisplay(x);
    return x != nullptr;
  }
  void StopServer() {
    if (xvfb_ <= 0) return;
    kill(xvfb_, SIGTERM);
    waitpid(xvfb_, nullptr, 0);
    xvfb_ = 0;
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
      // Sound is mixed and played as on a player's machine, into no speakers.
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // The desktop's GL driver and D-Bus keep allocations past exit and are unloaded by
      // then, so the leak checker can neither name nor suppress them; the game's own
      // code is leak-checked in its headless runs.
      const char* asan = std::getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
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

  // What `look` gives, asked again every 100 ms until it gives something or `giveUp`.
  template <typename Look>
  static auto LookAgainUntil(Clock::time_point giveUp, Look look) {
    auto found = look();
    while (!found && Clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      found = look();
    }
    return found;
  }

  // Asks the game's window to close as a window manager does for its close
  // button: a WM_DELETE_WINDOW message to the window named "hole". A loaded machine
  // may keep the server from taking another client for a moment, and be slow to show
  // the window's name: both are looked for again for a while.
  bool CloseGameWindow() {
    const auto giveUp = Clock::now() + std::chrono::seconds(20);
    Display* x = LookAgainUntil(giveUp, [&] { return XOpenDisplay(display_.c_str()); });
    if (!x) {
      ADD_FAILURE() << "cannot open display " << display_;
      return false;
    }
    const Window w =
        LookAgainUntil(giveUp, [&] { return FindByName(x, DefaultRootWindow(x), "hole"); });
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

  // The game's window once it is mapped, or 0.
  static Window ShownWindow(Display* x) {
    const Window w = FindByName(x, DefaultRootWindow(x), "hole");
    XWindowAttributes a{};
    return w && XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable ? w : 0;
  }

  // What the window shows now, as the player sees it.
  static std::optional<Picture> WindowPicture(Display* x, Window w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(x, w, &a)) return std::nullopt;
    XImage* image = XGetImage(x, w, 0, 0, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    Picture p;
    p.width = a.width;
    p.height = a.height;
    for (int y = 0; y < a.height; ++y)
      for (int x0 = 0; x0 < a.width; ++x0) {
        const unsigned long c = XGetPixel(image, x0, y);
        p.rgba.insert(p.rgba.end(),
                      {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
                       static_cast<unsigned char>(c), 255});
      }
    XDestroyImage(image);
    return p;
  }

  std::string Err() const { return testing_support::ReadFile(scratch / "stderr.txt"); }
  std::string Out() const { return testing_support::ReadFile(scratch / "stdout.txt"); }

  testing_support::TempDir data;
  testing_support::TempDir scratch;
  std::string display_;
  pid_t xvfb_ = 0;
  pid_t game_ = 0;
};

int Luma(const unsigned char* p) {
  return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
}

// The hole's pit: the largest patch of near-black pixels below the overlay's top bar.
struct Pit {
  int pixels = 0;
  double x = 0, y = 0;
  int bottom = 0;
};

Pit FindPit(const Picture& p) {
  const int top = p.height / 4;
  std::vector<char> seen(static_cast<size_t>(p.width * p.height), 0);
  Pit best;
  for (int y0 = top; y0 < p.height; ++y0)
    for (int x0 = 0; x0 < p.width; ++x0) {
      if (seen[static_cast<size_t>(y0 * p.width + x0)] || Luma(p.At(x0, y0)) > 40) continue;
      Pit pit;
      std::vector<std::pair<int, int>> todo{{x0, y0}};
      seen[static_cast<size_t>(y0 * p.width + x0)] = 1;
      while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        ++pit.pixels;
        pit.x += x;
        pit.y += y;
        pit.bottom = std::max(pit.bottom, y);
        const int nx[] = {x + 1, x - 1, x, x}, ny[] = {y, y, y + 1, y - 1};
        for (int k = 0; k < 4; ++k) {
          if (nx[k] < 0 || ny[k] < top || nx[k] >= p.width || ny[k] >= p.height) continue;
          char& s = seen[static_cast<size_t>(ny[k] * p.width + nx[k])];
          if (s || Luma(p.At(nx[k], ny[k])) > 40) continue;
          s = 1;
          todo.push_back({nx[k], ny[k]});
        }
      }
      if (pit.pixels > best.pixels) best = pit;
    }
  if (best.pixels > 0) {
    best.x /= best.pixels;
    best.y /= best.pixels;
  }
  return best;
}

// What must be seen of a run: sky at the top, the pit, and the road around it.
void ExpectPlayFrame(const Picture& p, const Pit& pit) {
  int skyLuma = 0;
  for (int x = 0; x < p.width; x += 10) skyLuma += Luma(p.At(x, 2));
  EXPECT_GT(skyLuma / (p.width / 10), 120) << "the top of the frame is bright sky";
  // Things falling in cover part of it; a bomb, the next darkest thing, is far smaller.
  ASSERT_GT(pit.pixels, 800) << "no hole to be seen";
  const int cx = static_cast<int>(pit.x);
  const unsigned char* road = p.At(cx, std::min(p.height - 1, pit.bottom + 20));
  EXPECT_GT(Luma(road), 110) << "road colour under the hole: " << int(road[0]) << ","
                             << int(road[1]) << "," << int(road[2]);
  // The pit is made of pixels no brighter than 40, so a bright road beside it is
  // the contrast a player sees.
}

TEST_F(WindowTest, AnAutoplayedRunIsSeenAndClosingTheWindowEndsItCleanly) {
  const fs::path first = scratch / "first.png", second = scratch / "second.png";
  StartGame("--autoplay --stage 1 --seed 4 --report json --screenshot " + first.string() +
            " --screenshot-at 9");
  ASSERT_TRUE(WaitForFile(first, std::chrono::seconds(120))) << Err();
  ASSERT_TRUE(CloseGameWindow()) << "no window named hole; " << Err();
  ASSERT_EQ(WaitForExit(std::chrono::seconds(30)), 0) << Err();
  // It ended as a completed run: the report is there and the progress was saved.
  const auto report = nlohmann::json::parse(Out());
  EXPECT_GT(report["gameSeconds"].get<double>(), 9.0);
  EXPECT_GT(report["render"]["drawCalls"]["max"].get<int>(), 0);
  // The frame a player sees: the work of the frame and its swap, and how many came.
  EXPECT_GT(report["render"]["frameMs"]["median"].get<double>(), 0);
  EXPECT_GT(report["render"]["fps"].get<double>(), 0);
  EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));

  // The same run again, ending itself a little later.
  StartGame("--autoplay --stage 1 --seed 4 --seconds 12 --screenshot " + second.string() +
            " --screenshot-at 11.5");
  ASSERT_EQ(WaitForExit(std::chrono::seconds(120)), 0) << Err();

  const auto a = LoadPng(first), b = LoadPng(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->width, 540);
  EXPECT_EQ(a->height, 960);
  const Pit pitA = FindPit(*a), pitB = FindPit(*b);
  ExpectPlayFrame(*a, pitA);
  ExpectPlayFrame(*b, pitB);
  const double moved = std::abs(pitA.x - pitB.x) + std::abs(pitA.y - pitB.y) +
                       std::abs(pitA.pixels - pitB.pixels) / 100.0;
  EXPECT_GT(moved, 3.0) << "the hole did not move between the two pictures";
}

TEST_F(WindowTest, TheWindowTakesItsSizeFromTheCommandLineAndEndsItselfAtItsLimit) {
  const fs::path shot = scratch / "small.png";
  StartGame("--window 360x640 --vsync off --frames 90 --screenshot " + shot.string());
  ASSERT_EQ(WaitForExit(std::chrono::seconds(60)), 0) << Err();
  // An ordinary start with no collector to take the access report warns of nothing.
  EXPECT_EQ(Err(), "");
  const auto picture = LoadPng(shot);
  ASSERT_TRUE(picture) << Err();
  EXPECT_EQ(picture->width, 360);
  EXPECT_EQ(picture->height, 640);
}

// A picture drawn for a smaller surface than the window's leaves the window's
// right and top edges undrawn, each one flat colour; the scene has shading there.
bool DrawnToTheEdges(const Picture& p) {
  auto colours = [&](int x0, int y0, int x1, int y1) {
    std::set<uint32_t> seen;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const unsigned char* c = p.At(x, y);
        seen.insert(static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]));
      }
    return seen.size();
  };
  return colours(p.width * 9 / 10, 0, p.width, p.height) > 20 &&
         colours(0, 0, p.width, p.height / 20) > 20;
}

TEST_F(WindowTest, FullScreenDrawsForTheWholeScreenAndAResizedWindowForItsNewSize) {
  // The test display has no window manager, so the game itself must make the
  // window the screen's size.
  const fs::path full = scratch / "full.png";
  StartGame("--fullscreen --vsync off --frames 60 --screenshot " + full.string());
  ASSERT_EQ(WaitForExit(std::chrono::seconds(60)), 0) << Err();
  const auto picture = LoadPng(full);
  ASSERT_TRUE(picture) << Err();
  EXPECT_EQ(picture->width, 1280);
  EXPECT_EQ(picture->height, 1024);
  EXPECT_TRUE(DrawnToTheEdges(*picture));

  // Resized by the player once it is on screen, when the game listens for its size.
  // The window is then looked at until it shows the game drawn to its new edges, past
  // the flat splash, however long the game takes to get there on a loaded machine.
  StartGame("--vsync off");
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  Display* x = LookAgainUntil(giveUp, [&] { return XOpenDisplay(display_.c_str()); });
  ASSERT_TRUE(x);
  const Window w = LookAgainUntil(giveUp, [&] { return ShownWindow(x); });
  ASSERT_TRUE(w) << Err();
  XResizeWindow(x, w, 800, 600);
  const auto seen = LookAgainUntil(giveUp, [&]() -> std::optional<Picture> {
    auto p = WindowPicture(x, w);
    if (p && p->width == 800 && p->height == 600 && DrawnToTheEdges(*p)) return p;
    return std::nullopt;
  });
  XCloseDisplay(x);
  EXPECT_TRUE(seen) << "no picture drawn to the edges of the resized window; " << Err();
  ASSERT_TRUE(CloseGameWindow()) << Err();
  EXPECT_EQ(WaitForExit(std::chrono::seconds(60)), 0) << Err();
}

// The window opens on the splash and steps from the wall clock, several steps to a
// drawn frame under a software rasteriser; its recording still counts from the
// game scene's start, so the same stage plays out alike without a window.
TEST_F(WindowTest, AWindowedRunOfAChosenStageReplaysHeadlessExactly) {
  const fs::path recording = scratch / "run.txt";
  StartGame("--autoplay --stage 3 --seed 4 --frames 1500 --vsync off --report json --record " +
            recording.string());
  ASSERT_EQ(WaitForExit(std::chrono::seconds(240)), 0) << Err();
  const auto windowed = nlohmann::json::parse(Out());

  testing_support::TempDir replayData;
  const fs::path replayOut = scratch / "replay.json";
  const std::string cmd = std::string(HOLE_TEST_BIN_DIR) + "/hole --headless --log-level warn " +
                          "--stage 3 --seed 4 --report json --replay " + recording.string() +
                          " --data " + replayData.path().string() + " >" + replayOut.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto replayed = nlohmann::json::parse(testing_support::ReadFile(replayOut));

  EXPECT_EQ(windowed["stage"], 3);
  EXPECT_EQ(windowed["frames"], 1500);
  EXPECT_FALSE(windowed["levelUpSeconds"].empty()) << "the run should reach a level-up";
  for (const char* key : {"stage", "state", "frames", "gameSeconds", "holeLevel", "holeSubLevel",
                          "holePoint", "gems", "states", "levelUpSeconds"})
    EXPECT_EQ(windowed[key], replayed[key]) << key;
}

TEST_F(WindowTest, WithoutItsSoundLibraryAWindowedGamePlaysSilentAndNamesTheLibrary) {
  testing_support::BrokenLibraries broken({"libSDL2_mixer-2.0.so.0"});
  StartGame("--vsync off --frames 30");
  ASSERT_EQ(WaitForExit(std::chrono::seconds(60)), 0) << Err();
  const std::string err = Err();
  EXPECT_NE(err.find("the sound library cannot be loaded ("), std::string::npos) << err;
  EXPECT_NE(err.find("libSDL2_mixer-2.0.so.0"), std::string::npos) << err;
  EXPECT_NE(err.find("the game stays silent"), std::string::npos) << err;
}

TEST(WindowlessTest, WithoutAReachableDisplayTheGameSaysSoInOneLineAndExitsOne) {
  // An unreachable display must not leave SDL drawing to nowhere, unseen and unstoppable.
  const struct {
    const char* env;
    const char* named;
  } cases[] = {
      {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ", "no display"},
      {"env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:1937 ", ":1937"},
  };
  // D-Bus, which the window library starts before it finds no display, keeps allocations
  // past exit that the leak checker can neither name nor suppress.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string leaks = "ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0' ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    testing_support::TempDir data;
    testing_support::TempDir scratch;
    const std::string cmd = c.env + leaks + std::string(HOLE_TEST_BIN_DIR) +
                            "/hole --log-level off --frames 5 --data " + data.path().string() +
                            " 2>" + (scratch / "err.txt").string();
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = testing_support::ReadFile(scratch / "err.txt");
    EXPECT_NE(err.find("cannot open a window"), std::string::npos) << err;
    EXPECT_NE(err.find(c.named), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
