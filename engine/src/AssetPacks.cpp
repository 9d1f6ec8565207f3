// AssetPacks on the desktop and the phone: every asset is there from the start.
#include "engine/AssetPacks.h"

namespace engine {

bool assetsPending(const std::string&) { return false; }

void whenAssetsArrived(const std::string&, std::function<void()> then) {
  if (then) then();
}

}  // namespace engine
