/*
 * Pauses, mutes and unfocuses the game at the first Cover and restores it at the last Uncover.
 */
#include "engine/platform/AppCover.h"

#include "engine/platform/Audio.h"

namespace eng {

void AppCover::Cover() {
  // A nested Cover must not save again, or it would record the paused, muted state as the one to
  // restore.
  if (depth_++ > 0) return;
  timeScale_ = scene_.time().timeScale;
  scene_.time().timeScale = 0;
  muted_ = Audio::Get().muted();
  Audio::Get().SetMuted(true);
  scene_.SendApplicationFocus(false);
}

void AppCover::Uncover() {
  // An Uncover with nothing covered is ignored, so the depth stays at zero or above.
  if (depth_ == 0 || --depth_ > 0) return;
  scene_.time().timeScale = timeScale_;
  Audio::Get().SetMuted(muted_);
  scene_.SendApplicationFocus(true);
}

}  // namespace eng
