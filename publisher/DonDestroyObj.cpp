#include "publisher/DonDestroyObj.h"

#include <spdlog/spdlog.h>

#include "engine/core/ComponentRegistry.h"

namespace Larkspur {

void DonDestroyObj::Awake() {
  gameObject().SetDontDestroyOnLoad(true);
  // A scene load keeps whole root objects; a child goes with its root.
  if (transform().parent())
    spdlog::warn("DonDestroyObj on \"{}\": only root objects survive scene loads",
                 gameObject().Path());
}

ENG_REGISTER_COMPONENT(DonDestroyObj)

}  // namespace Larkspur
