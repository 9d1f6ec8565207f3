// HelpLayer: three help pages, each a picture and its text, paged by one button.
#pragma once

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "popups/PopupLayer.h"

// Keeps the current page number together with the picture and text that show it. The number is
// changed only by the next button, and showPage must follow each change to bring the other two
// into line.
class HelpLayer : public PopupLayer {
 public:
  static constexpr const char* kRegistrationName = "HelpLayer";
  static constexpr int kPages = 3;
  enum Tag { kClose = 0, kNext = 1 };

  static engine::RefPtr<HelpLayer> getLayer();

  int getPage() const { return page; }
  engine::Sprite* getPageImage() const { return pageImage.get(); }
  engine::Label* getHelpText() const { return helpText.get(); }

  bool onAssignMember(engine::Node* target, const std::string& memberName, engine::Node* node) override;

 protected:
  void onLayoutLoaded() override;
  void onButtonTag(int tag, engine::Node* sender) override;

 private:
  friend struct engine::LayoutLoader<HelpLayer>;
  HelpLayer() = default;
  void showPage();

  // Counts from 1 to kPages and is also the number in the picture's file name and the text's key.
  int page = 1;
  engine::RefPtr<engine::Sprite> pageImage;
  engine::RefPtr<engine::Label> helpText;
};

