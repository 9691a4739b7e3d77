#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Signal.h"
#include "engine/ui/Button.h"

namespace eng {

class ReviewServiceDesktop;

// The review stand-in's modal rating dialog, drawn with the overlay: five stars and
// "Not now". While it is up the game is covered (eng::AppCover).
class ReviewDialogScreen : public Component {
 public:
  const char* TypeName() const override { return "ReviewDialogScreen"; }
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  void Show(std::shared_ptr<ReviewServiceDesktop> review) { review_ = std::move(review); }

  bool dialogOpen() const { return open_; }
  Button* notNowButton() const { return notNow_.Get(); }
  // Star n (1 to 5).
  Button* starButton(int n) const;

 private:
  std::shared_ptr<ReviewServiceDesktop> review_;
  Ref<GameObject> dialog_;
  Ref<Button> notNow_;
  std::vector<Ref<Button>> stars_;
  std::vector<Subscription> clicks_;
  bool open_ = false;
};

}  // namespace eng
