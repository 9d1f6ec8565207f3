// NoCoinsLayout: leaves as soon as it is shown, leaving the coin shop in its place.
#include "coins/NoCoinsLayout.h"

#include "coins/GetCoinsLayout.h"
#include "services/LocalizedText.h"

using engine::Node;
using engine::RefPtr;

RefPtr<NoCoinsLayout> NoCoinsLayout::getLayer() {
  return readPopup<NoCoinsLayout>(kRegistrationName);
}

engine::ControlHandler NoCoinsLayout::onResolveControlSelector(Node* target, const std::string& selector) {
  if (target != this) return {};
  if (selector == "onConfirmClicked") return [this](Node* s, engine::ControlEvent e) { onConfirmClicked(s, e); };
  if (selector == "onCancelClicked") return [this](Node* s, engine::ControlEvent e) { onCancelClicked(s, e); };
  return {};
}

bool NoCoinsLayout::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "btnConfirm", engine::ControlButton, btnConfirm)
  LAYOUT_BIND_MEMBER(memberName, "btnCancel", engine::ControlButton, btnCancel)
  LAYOUT_BIND_MEMBER(memberName, "lbContent", engine::Label, lbContent)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void NoCoinsLayout::onLayoutLoaded() {
  for (engine::ControlButton* button : {btnConfirm.get(), btnCancel.get()}) {
    if (!button) continue;
    button->setTitleForState(LocalizedText(button->getTitleForState(engine::ControlState::Normal)),
                             engine::ControlState::Normal);
    buttons.emplace_back(button);
  }
  if (lbContent) lbContent->setString(LocalizedText("no_coins"));
}

void NoCoinsLayout::handOver() {
  RefPtr<NoCoinsLayout> self(this);
  if (Node* parent = getParent())
    if (RefPtr<GetCoinsLayout> shop = GetCoinsLayout::getLayer()) parent->addChild(shop, kCoinShopDepth);
  close();
}

void NoCoinsLayout::onShown() { handOver(); }

void NoCoinsLayout::onConfirmClicked(Node*, engine::ControlEvent) { handOver(); }

void NoCoinsLayout::onCancelClicked(Node*, engine::ControlEvent) { close(); }
