#include "engine/platform/SdlLibraries.h"

namespace eng {

// The web build links the libraries in: each table holds the functions' own addresses.
#define ENG_SDL_ADDRESS(name) &::name,

const SdlFunctions* SdlLibraries::LoadSdl(std::string&) {
  static const SdlFunctions table{ENG_SDL_FUNCTIONS(ENG_SDL_ADDRESS)};
  return &table;
}

const MixerFunctions* SdlLibraries::LoadMixer(std::string&) {
  static const MixerFunctions table{ENG_MIXER_FUNCTIONS(ENG_SDL_ADDRESS)};
  return &table;
}

const TtfFunctions* SdlLibraries::LoadTtf(std::string&) {
  static const TtfFunctions table{ENG_TTF_FUNCTIONS(ENG_SDL_ADDRESS)};
  return &table;
}

}  // namespace eng
