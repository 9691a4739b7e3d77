/*
 * Holds the one Audio object that callers reach through Get, silent until Install replaces it,
 * which destroys the old object and ends references to it.
 */
#include "engine/platform/Audio.h"

namespace eng {

namespace {
std::unique_ptr<Audio>& Slot() {
  static std::unique_ptr<Audio> slot = std::make_unique<SilentAudio>();
  return slot;
}
}  // namespace

Audio& Audio::Get() {
  return *Slot();
}

void Audio::Install(std::unique_ptr<Audio> audio) {
  Slot() = audio ? std::move(audio) : std::make_unique<SilentAudio>();
}

}  // namespace eng
