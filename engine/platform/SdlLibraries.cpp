#include "engine/platform/SdlLibraries.h"

#include <dlfcn.h>

#include <type_traits>

namespace eng {

namespace {

// The run-time names the system's packages install the libraries under; they change only
// with an incompatible version, which the headers compiled against would not match.
constexpr const char* kSdl = "libSDL2-2.0.so.0";
constexpr const char* kMixer = "libSDL2_mixer-2.0.so.0";
constexpr const char* kTtf = "libSDL2_ttf-2.0.so.0";

template <class Table>
struct Loaded {
  Table table{};
  std::string error;
};

// Opens `soname` and fills its table by calling fill(table, resolve). A library is never
// closed: its functions are used until the process ends.
template <class Table, class Fill>
Loaded<Table> Load(const char* soname, Fill fill) {
  Loaded<Table> loaded;
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    loaded.error = why ? why : std::string(soname) + " cannot be loaded";
    return loaded;
  }
  std::string missing;
  auto resolve = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    if (!function && missing.empty()) missing = name;
  };
  fill(loaded.table, resolve);
  if (!missing.empty())
    loaded.error = std::string(soname) + " lacks " + missing + " (an older version?)";
  return loaded;
}

template <class Table>
const Table* Result(const Loaded<Table>& loaded, std::string& error) {
  if (loaded.error.empty()) return &loaded.table;
  error = loaded.error;
  return nullptr;
}

#define ENG_SDL_RESOLVE(name) resolve(table.name, #name);

}  // namespace

const SdlFunctions* SdlLibraries::LoadSdl(std::string& error) {
  static const Loaded<SdlFunctions> loaded = Load<SdlFunctions>(
      kSdl, [](SdlFunctions& table, auto& resolve) { ENG_SDL_FUNCTIONS(ENG_SDL_RESOLVE) });
  return Result(loaded, error);
}

const MixerFunctions* SdlLibraries::LoadMixer(std::string& error) {
  static const Loaded<MixerFunctions> loaded = Load<MixerFunctions>(
      kMixer, [](MixerFunctions& table, auto& resolve) { ENG_MIXER_FUNCTIONS(ENG_SDL_RESOLVE) });
  return Result(loaded, error);
}

const TtfFunctions* SdlLibraries::LoadTtf(std::string& error) {
  static const Loaded<TtfFunctions> loaded = Load<TtfFunctions>(
      kTtf, [](TtfFunctions& table, auto& resolve) { ENG_TTF_FUNCTIONS(ENG_SDL_RESOLVE) });
  return Result(loaded, error);
}

}  // namespace eng
