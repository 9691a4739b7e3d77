/*
 * Notes each accepted clip name as the last played and in a history that Stop leaves alone; an
 * empty name changes nothing and returns false.
 */
#include "engine/render/Animation.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Field.h"

namespace eng {

void Animation::Visit(FieldVisitor& v) {
  v.Field("defaultClip", defaultClip);
  v.Field("clips", clips);
}

bool Animation::Play(const std::string& clip) {
  if (clip.empty()) return false;
  lastPlayed_ = clip;
  history_.push_back(clip);
  playing_ = true;
  return true;
}

void Animation::Stop() {
  playing_ = false;
}

ENG_REGISTER_COMPONENT(Animation)

}  // namespace eng
