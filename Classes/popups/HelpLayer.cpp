// HelpLayer: the pages always start at the first.
#include "popups/HelpLayer.h"

#include "services/LocalizedText.h"

using engine::Node;
using engine::RefPtr;

// Pages through the help pictures and texts with one button. Loading the layout shows page 1, each
// press of next moves on and redraws through showPage, and on the last page the same button is
// renamed and closes the popup.
RefPtr<HelpLayer> HelpLayer::getLayer() { return readPopup<HelpLayer>(kRegistrationName); }

bool HelpLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "helpText", engine::Label, helpText)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void HelpLayer::showPage() {
  // The old picture is still a child of the popup; replacing only the pointer would leave it on
  // screen under the new one.
  if (pageImage) pageImage->removeFromParent();
  pageImage = engine::Sprite::create("share/help" + std::to_string(page) + ".png");
  if (pageImage) {
    const engine::Size size = getContentSize();
    pageImage->setPosition({size.width / 2, size.height / 2});
    addChild(pageImage);
  }
  if (helpText) helpText->setString(LocalizedText("help_" + std::to_string(page)));
}

void HelpLayer::onLayoutLoaded() {
  showPage();
  if (engine::ControlButton* next = getButtonByTag(kNext))
    next->setTitleForState(LocalizedText("next_page"), engine::ControlState::Normal);
}

void HelpLayer::onButtonTag(int tag, Node*) {
  if (tag == kClose) {
    close();
  } else if (tag == kNext) {
    // With three pages, the third press closes, so a fourth picture is never asked for.
    if (page >= kPages) {
      close();
      return;
    }
    ++page;
    showPage();
    if (page == kPages)
      if (engine::ControlButton* next = getButtonByTag(kNext))
        next->setTitleForState(LocalizedText("btn_close"), engine::ControlState::Normal);
  }
}
