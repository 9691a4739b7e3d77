#pragma once

#include "engine/core/Component.h"

namespace Larkspur {

// Keeps its scene object alive when scenes change.
class DonDestroyObj : public eng::Component {
 public:
  const char* TypeName() const override { return "DonDestroyObj"; }
  void Awake() override;
};

}  // namespace Larkspur
