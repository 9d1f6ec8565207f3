// HostTransport: the one road from the game's host messages to whatever plays the host.
#pragma once

#include <string>

// The phone's JNI bridge, the desktop host and the tests' recorder each implement this.
class HostTransport {
 public:
  virtual ~HostTransport() = default;
  // Hands one message envelope (compact JSON, ASCII only) to the host. Called on the main thread.
  virtual void deliver(const std::string& envelope) = 0;
};
