// MainSceneLoader: makes the main menu layer when its layout names the class "MainScene".
#pragma once

#include "engine/LayoutReader.h"
#include "screens/MainScene.h"

class MainSceneLoader {
 public:
  static constexpr const char* kClassName = "MainScene";
  static engine::LayoutLoaderLibrary::Factory loader() {
    return [] { return engine::RefPtr<engine::Node>(new MainScene()); };
  }
};
