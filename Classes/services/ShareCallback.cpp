// ShareCallback: listeners join and leave the process-wide list with their own lifetime.
#include "services/ShareCallback.h"

#include <algorithm>

ShareCallbackList g_ShareCallbacks;

ShareCallback::ShareCallback() { g_ShareCallbacks.add(this); }

ShareCallback::~ShareCallback() { leaveShareList(); }

void ShareCallback::leaveShareList() { g_ShareCallbacks.remove(this); }

void ShareCallbackList::add(ShareCallback* listener) {
  if (listener && !contains(listener)) m_listeners.push_back(listener);
}

void ShareCallbackList::remove(ShareCallback* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

bool ShareCallbackList::contains(const ShareCallback* listener) const {
  return std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end();
}

void ShareCallbackList::notifyShared(int err, const char* des) {
  // A snapshot keeps the round stable while listeners come and go; the membership check before each
  // call is what keeps a listener freed mid-round from being reached.
  const std::vector<ShareCallback*> round = m_listeners;
  for (ShareCallback* listener : round) {
    if (contains(listener)) listener->onUmShared(err, des ? des : "");
  }
}
