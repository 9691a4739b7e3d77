#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Larkspur {

// Asks the platform's in-app review service to show its rating dialog. Whether the
// dialog appears and what the player answers stays with the platform.
class CustomReviewManager : public eng::Component {
 public:
  const char* TypeName() const override { return "CustomReviewManager"; }

  // The first manager created; a later one stays but is not the instance.
  static inline eng::Ref<CustomReviewManager> instance;

  void Awake() override;
  void StoreReview();

 private:
  eng::Sequence requireRate();
};

}  // namespace Larkspur
