// RecordingTransport: keeps every envelope the game sends, for tests and tools.
#pragma once

#include <string>
#include <vector>

#include "services/HostBridge.h"
#include "services/HostTransport.h"

class RecordingTransport : public HostTransport {
 public:
  void deliver(const std::string& envelope) override;

  // The envelopes in the order they were sent.
  const std::vector<std::string>& envelopes() const { return m_envelopes; }
  // The same messages read back; an envelope that does not read back is kept with an empty name.
  std::vector<HostMessage> messages() const;
  // Names of the messages sent, in order.
  std::vector<std::string> names() const;
  void clear() { m_envelopes.clear(); }

 private:
  std::vector<std::string> m_envelopes;
};

// Installs a RecordingTransport for the life of the scope and puts back the transport it replaced.
class ScopedRecordingTransport {
 public:
  ScopedRecordingTransport();
  ~ScopedRecordingTransport();
  ScopedRecordingTransport(const ScopedRecordingTransport&) = delete;
  ScopedRecordingTransport& operator=(const ScopedRecordingTransport&) = delete;

  RecordingTransport& operator*() const { return *m_recorder; }
  RecordingTransport* operator->() const { return m_recorder; }

 private:
  RecordingTransport* m_recorder;
  std::unique_ptr<HostTransport> m_previous;
};
