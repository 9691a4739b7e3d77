#include "engine/platform/SdlWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/platform/SdlLibraries.h"
#include "engine/ui/Screen.h"

namespace eng {

namespace {

std::optional<Key> KeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_a:
      return Key::A;
    case SDLK_d:
      return Key::D;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Enter;
    case SDLK_r:
      return Key::R;
    case SDLK_n:
      return Key::N;
    case SDLK_p:
      return Key::P;
    case SDLK_t:
      return Key::T;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_F12:
      return Key::F12;
    default:
      return std::nullopt;
  }
}

std::string SdlError(const SdlFunctions& sdl) {
  const char* e = sdl.SDL_GetError();
  return e && *e ? e : "unknown error";
}

}  // namespace

SdlWindow::~SdlWindow() {
  if (context_) sdl_->SDL_GL_DeleteContext(context_);
  if (window_) sdl_->SDL_DestroyWindow(window_);
  if (sdlStarted_) sdl_->SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindow::Open(const WindowSettings& s, std::string& error) {
#ifdef __linux__
  // Probing for a display server that is not there fills the terminal with the
  // drivers' own complaints; one line says it better.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error =
        "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); "
        "run with --headless";
    return false;
  }
#endif
  std::string why;
  sdl_ = SdlLibraries::LoadSdl(why);
  if (!sdl_) {
    error = "cannot open a window: the window library cannot be loaded (" + why + ")";
    return false;
  }
#ifdef __linux__
  // Left to choose, SDL falls back to a driver that draws nowhere when the display cannot
  // be reached: a game no one sees that never ends. Only the drivers of the displays the
  // environment names are tried, unless the player names one.
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!std::getenv("SDL_VIDEODRIVER"))
    sdl_->SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? (x11 ? "wayland,x11" : "wayland") : "x11");
  const std::string display = std::string(" ") + (wayland ? wayland : x11);
#else
  const std::string display;
#endif
  if (sdl_->SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = "cannot open a window on the display" + display +
            " (run with --headless without one): " + SdlError(*sdl_);
    return false;
  }
  sdlStarted_ = true;
  // Touch screens send finger events; the copies SDL makes of them as mouse
  // events would press twice.
  sdl_->SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  sdl_->SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
#ifdef __EMSCRIPTEN__
  // A browser's WebGL2 is OpenGL ES 3.0.
  sdl_->SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  sdl_->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl_->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  constexpr const char* kContextNeeded = "WebGL2 (OpenGL ES 3.0)";
#else
  sdl_->SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  sdl_->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  sdl_->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  constexpr const char* kContextNeeded = "an OpenGL 3.3 core context";
#endif
  sdl_->SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  sdl_->SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  sdl_->SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // Shown by Show once there is something to see: mapped at once, it would stay black
  // while the context is made.
  Uint32 flags =
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  int width = s.width, height = s.height;
  SDL_DisplayMode desktop{};
  // A window made at its windowed size and left to the window manager to enlarge
  // stays that size where no manager does it, while SDL takes it for the whole
  // screen; made at the screen's size it fills the screen either way.
  if (s.fullscreen && sdl_->SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    width = desktop.w;
    height = desktop.h;
  }
  window_ = sdl_->SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   width, height, flags);
  if (!window_) {
    error = "cannot open a " + std::to_string(s.width) + "x" + std::to_string(s.height) +
            " window: " + SdlError(*sdl_);
    return false;
  }
  context_ = sdl_->SDL_GL_CreateContext(window_);
  if (!context_) {
    error = std::string("cannot create ") + kContextNeeded +
            " (the game needs it to draw): " + SdlError(*sdl_);
    return false;
  }
  sdl_->SDL_GL_MakeCurrent(window_, context_);
  // A driver that cannot turn vsync off keeps it; the frame cap holds either way.
  sdl_->SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  UpdateSize();
  return true;
}

void SdlWindow::UpdateSize() {
  sdl_->SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  sdl_->SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  windowWidth_ = std::max(1, windowWidth_);
  windowHeight_ = std::max(1, windowHeight_);
  Screen::SetSurfaceSize(drawableWidth_, drawableHeight_);
}

// Scales to the overlay's size and flips y, because SDL counts from the top and the overlay from
// the bottom. With a 540x960 window and a 1080x1920 overlay, (135, 240) becomes 0.25 * 1080 = 270
// and (1 - 0.25) * 1920 = 1440.
Vec2 SdlWindow::ToOverlay(float windowX, float windowY) const {
  return {
      windowX / static_cast<float>(windowWidth_) * static_cast<float>(Screen::width()),
      (1.0f - windowY / static_cast<float>(windowHeight_)) * static_cast<float>(Screen::height())};
}

SdlWindow::Events SdlWindow::Poll(std::vector<InputEvent>& input) {
  Events events;
  SDL_Event e;
  while (sdl_->SDL_PollEvent(&e)) Translate(&e, events, input);
  // A switch to or from the full screen does not always come with a size event.
  int w = 0, h = 0;
  sdl_->SDL_GL_GetDrawableSize(window_, &w, &h);
  if (w != drawableWidth_ || h != drawableHeight_) {
    UpdateSize();
    events.resized = true;
  }
  return events;
}

void SdlWindow::Translate(const void* sdlEvent, Events& events, std::vector<InputEvent>& input) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
  using Type = InputEvent::Type;
  switch (e.type) {
    case SDL_QUIT:
      events.closed = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        UpdateSize();
        events.resized = true;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                 e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
        // Keys and buttons let go while the window is away never arrive.
        ReleaseAll(input);
        events.focusLost = true;
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        events.focusGained = true;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
      mouseDown_ = true;
      lastPointer_ = ToOverlay(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      input.push_back(InputEvent::Pointer(Type::PointerDown, lastPointer_));
      break;
    case SDL_MOUSEMOTION:
      if (!mouseDown_) break;
      lastPointer_ = ToOverlay(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      input.push_back(InputEvent::Pointer(Type::PointerMove, lastPointer_));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      lastPointer_ = ToOverlay(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      input.push_back(InputEvent::Pointer(Type::PointerUp, lastPointer_));
      break;
    case SDL_FINGERDOWN:
      // The first finger steers; others are ignored until it lifts.
      if (fingerDown_ || mouseDown_) break;
      fingerDown_ = true;
      finger_ = e.tfinger.fingerId;
      lastPointer_ = ToOverlay(e.tfinger.x * static_cast<float>(windowWidth_),
                               e.tfinger.y * static_cast<float>(windowHeight_));
      input.push_back(InputEvent::Pointer(Type::PointerDown, lastPointer_));
      break;
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
      lastPointer_ = ToOverlay(e.tfinger.x * static_cast<float>(windowWidth_),
                               e.tfinger.y * static_cast<float>(windowHeight_));
      if (e.type == SDL_FINGERUP) fingerDown_ = false;
      input.push_back(InputEvent::Pointer(
          e.type == SDL_FINGERUP ? Type::PointerUp : Type::PointerMove, lastPointer_));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) break;
      const auto key = KeyOf(e.key.keysym.sym);
      if (!key) break;
      const bool down = e.type == SDL_KEYDOWN;
      auto held = std::find(heldKeys_.begin(), heldKeys_.end(), *key);
      if (down && held == heldKeys_.end()) heldKeys_.push_back(*key);
      if (!down) {
        if (held == heldKeys_.end()) break;
        heldKeys_.erase(held);
      }
      input.push_back(InputEvent::KeyPress(*key, down));
      break;
    }
    default:
      break;
  }
}

// Ends held input as if the player had let go, with the pointer lifted at its last known position.
// Clearing the record makes a second call add nothing, for example when a focus loss is followed
// by minimising.
void SdlWindow::ReleaseAll(std::vector<InputEvent>& input) {
  if (mouseDown_ || fingerDown_)
    input.push_back(InputEvent::Pointer(InputEvent::Type::PointerUp, lastPointer_));
  mouseDown_ = fingerDown_ = false;
  for (Key k : heldKeys_) input.push_back(InputEvent::KeyPress(k, false));
  heldKeys_.clear();
}

void SdlWindow::Show() {
  sdl_->SDL_ShowWindow(window_);
  UpdateSize();
}

void SdlWindow::Swap() {
  sdl_->SDL_GL_SwapWindow(window_);
}

}  // namespace eng
