#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

// The functions the engine calls in each library, by their own names.
// clang-format off
#define ENG_SDL_FUNCTIONS(X)   \
  X(SDL_GetError)              \
  X(SDL_InitSubSystem)         \
  X(SDL_QuitSubSystem)         \
  X(SDL_SetHint)               \
  X(SDL_GL_SetAttribute)       \
  X(SDL_GetDesktopDisplayMode) \
  X(SDL_CreateWindow)          \
  X(SDL_ShowWindow)            \
  X(SDL_DestroyWindow)         \
  X(SDL_GetWindowSize)         \
  X(SDL_GL_CreateContext)      \
  X(SDL_GL_DeleteContext)      \
  X(SDL_GL_MakeCurrent)        \
  X(SDL_GL_SetSwapInterval)    \
  X(SDL_GL_GetDrawableSize)    \
  X(SDL_GL_SwapWindow)         \
  X(SDL_PollEvent)             \
  X(SDL_ConvertSurfaceFormat)  \
  X(SDL_FreeSurface)
#define ENG_MIXER_FUNCTIONS(X) \
  X(Mix_OpenAudioDevice)       \
  X(Mix_QuerySpec)             \
  X(Mix_CloseAudio)            \
  X(Mix_SetPostMix)            \
  X(Mix_LoadWAV)               \
  X(Mix_QuickLoad_RAW)         \
  X(Mix_FreeChunk)             \
  X(Mix_LoadMUS)               \
  X(Mix_FreeMusic)             \
  X(Mix_PlayMusic)             \
  X(Mix_HaltMusic)             \
  X(Mix_VolumeMusic)
#define ENG_TTF_FUNCTIONS(X)        \
  X(TTF_WasInit)                    \
  X(TTF_Init)                       \
  X(TTF_OpenFont)                   \
  X(TTF_CloseFont)                  \
  X(TTF_FontAscent)                 \
  X(TTF_FontLineSkip)               \
  X(TTF_SetFontOutline)             \
  X(TTF_GlyphIsProvided32)          \
  X(TTF_GlyphMetrics32)             \
  X(TTF_RenderGlyph32_Blended)      \
  X(TTF_GetFontKerningSizeGlyphs32)
// clang-format on
#define ENG_SDL_POINTER(name) decltype(&::name) name;

namespace eng {

struct SdlFunctions {
  ENG_SDL_FUNCTIONS(ENG_SDL_POINTER)
};
struct MixerFunctions {
  ENG_MIXER_FUNCTIONS(ENG_SDL_POINTER)
};
struct TtfFunctions {
  ENG_TTF_FUNCTIONS(ENG_SDL_POINTER)
};

// SDL2 and its sound and font libraries, reached through tables of their functions that
// are filled the first time each is asked for. A headless run that draws nothing never
// asks, so it never maps them nor the long chains of display, sound-server, codec and
// synthesiser libraries behind them, which were most of its start-up. The desktop loads
// them from the system; the web build has them linked in.
struct SdlLibraries {
  // Each library is loaded on the first call and stays for the rest of the process. Null
  // when it cannot be loaded, with `error` naming the library and saying why.
  static const SdlFunctions* LoadSdl(std::string& error);
  static const MixerFunctions* LoadMixer(std::string& error);
  static const TtfFunctions* LoadTtf(std::string& error);
};

}  // namespace eng
