#pragma once

#include "engine/core/Component.h"

namespace Larkspur {

// Buttons of the ad test panel.
class AdTestScript : public eng::Component {
 public:
  const char* TypeName() const override { return "AdTestScript"; }

  void OnClickIS();
  void OnClickRV();
  void OnClickBanner();
  void TryStage(int stageNum);
  void ClearStage(int stageNum);
};

}  // namespace Larkspur
