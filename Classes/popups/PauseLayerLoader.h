// PauseLayerLoader: makes the settings popup when its layout names the class "GameSetting".
#pragma once

#include "engine/LayoutReader.h"
#include "popups/PauseLayer.h"

class PauseLayerLoader {
 public:
  static engine::LayoutLoaderLibrary::Factory loader() {
    return [] { return engine::RefPtr<engine::Node>(new PauseLayer()); };
  }
};
