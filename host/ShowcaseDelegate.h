// ShowcaseDelegate: the host's stand-in scene while the game's own screens are not wired in;
// it exercises sprites, colour layers and actions so a run shows the engine at work.
#pragma once

#include "engine/Application.h"

namespace host {

class ShowcaseDelegate : public engine::AppDelegate {
 public:
  bool applicationDidFinishLaunching() override;
};

}  // namespace host
