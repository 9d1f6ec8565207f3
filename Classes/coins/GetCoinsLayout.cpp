// GetCoinsLayout: every route for getting coins ends at the daily tasks.
#include "coins/GetCoinsLayout.h"

#include "coins/CheckinLayer.h"
#include "engine/Log.h"
#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using engine::Node;
using engine::RefPtr;

void openDailyTasks(Node* parent, int depth) {
  if (!parent) return;
  if (RefPtr<CheckinLayer> tasks = CheckinLayer::getLayer()) parent->addChild(tasks, depth);
}

RefPtr<GetCoinsLayout> GetCoinsLayout::getLayer() {
  return readPopup<GetCoinsLayout>(kRegistrationName);
}

bool GetCoinsLayout::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "nodes", Node, nodes)
  LAYOUT_BIND_MEMBER(memberName, "lbInfo", engine::Label, lbInfo)
  LAYOUT_BIND_MEMBER(memberName, "lbBottom", engine::Label, lbBottom)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void GetCoinsLayout::onLayoutLoaded() {
  if (lbTitle) lbTitle->setString(LocalizedText("get_coins"));
  if (lbInfo) {
    lbInfo->setString(LocalizedText("buy_info"));
    lbInfo->setVisible(false);
  }
  if (lbBottom) lbBottom->setString(LocalizedText("buy_feedback"));
  for (int tag = 1; tag <= 5; ++tag)
    if (engine::ControlButton* button = getButtonByTag(tag))
      button->setTitleForState(LocalizedText(formatText("buy_coins_%d_android", tag)), engine::ControlState::Normal);
}

void GetCoinsLayout::onShown() {
  RefPtr<GetCoinsLayout> self(this);
  openDailyTasks(getParent(), kDailyTasksDepth);
  close();
}
