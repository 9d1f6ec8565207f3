// ChallengeMessageLayer: the text of the challenge mode's message popups.
#include "challenge/ChallengeMessageLayer.h"

#include "services/LocalizedText.h"
#include "services/TextFormat.h"

using engine::Node;

bool ChallengeMessageLayer::onAssignMember(Node* target, const std::string& memberName, Node* node) {
  // Members of another target are refused; for this popup, names not bound here go on to
  // PopupLayer.
  if (target != this) return false;
  LAYOUT_BIND_MEMBER(memberName, "lbContent", engine::Label, lbContent)
  return PopupLayer::onAssignMember(target, memberName, node);
}

void ChallengeMessageLayer::onLayoutLoaded() {
  if (lbContent) lbContent->setString(formatText(LocalizedText("level_up_limit"), kOpensAfterLevel));
}

void ChallengeMessageLayer::onShown() {
  // readMessage stores the message only after readPopup returns, so it is applied here; an empty
  // one leaves onLayoutLoaded's text.
  if (lbContent && !m_message.empty()) lbContent->setString(m_message);
}
