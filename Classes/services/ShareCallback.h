// ShareCallback: what a screen implements to hear that the host finished a share.
#pragma once

#include <cstddef>
#include <vector>

// Told when the host reports a finished share; err 200 means the share went out.
//
// A listener joins g_ShareCallbacks when it is constructed and leaves it when it is destroyed, so the
// list never holds a freed listener. A derived class whose destructor could itself cause a share report
// calls leaveShareList() first.
class ShareCallback {
 public:
  ShareCallback();
  virtual ~ShareCallback();
  ShareCallback(const ShareCallback&) = delete;
  ShareCallback& operator=(const ShareCallback&) = delete;

  virtual void onUmShared(int err, const char* des) = 0;

 protected:
  void leaveShareList();
};

// The live share listeners in the order they joined. Holds plain, non-owning pointers.
class ShareCallbackList {
 public:
  // Adds a listener at the end; one already listed is not added twice.
  void add(ShareCallback* listener);
  // Takes a listener out; nothing happens when it is not listed.
  void remove(ShareCallback* listener);
  bool contains(const ShareCallback* listener) const;
  size_t size() const { return m_listeners.size(); }
  bool empty() const { return m_listeners.empty(); }

  // Calls onUmShared on every listener, in list order. A listener that leaves during the round (destroyed
  // by an earlier one's answer) is not called; one that joins during the round waits for the next report.
  void notifyShared(int err, const char* des);

 private:
  std::vector<ShareCallback*> m_listeners;
};

extern ShareCallbackList g_ShareCallbacks;
