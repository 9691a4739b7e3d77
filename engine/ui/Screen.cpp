#include "engine/ui/Screen.h"

#include <algorithm>
#include <atomic>

namespace eng {

namespace {
std::atomic<int> g_width{Screen::kDefaultWidth};
std::atomic<int> g_height{Screen::kDefaultHeight};
}  // namespace

int Screen::width() {
  return g_width;
}
int Screen::height() {
  return g_height;
}

void Screen::SetSize(int width, int height) {
  g_width = std::max(1, width);
  g_height = std::max(1, height);
}

}  // namespace eng
