// RecordingTransport: a list of envelopes, read back on demand.
#include "services/RecordingTransport.h"

// Envelopes are stored raw and decoded afresh on each read, so messages() and names() line up
// index for index with envelopes(). The scoped class swaps a recorder into HostBridge and hands
// the earlier transport back.
void RecordingTransport::deliver(const std::string& envelope) { m_envelopes.push_back(envelope); }

std::vector<HostMessage> RecordingTransport::messages() const {
  std::vector<HostMessage> out;
  for (const std::string& envelope : m_envelopes) {
    HostMessage message;
    std::string error;
    // The reset drops whatever a failed decode had already written.
    if (!HostBridge::decodeEnvelope(envelope, message, error)) message = HostMessage{};
    out.push_back(std::move(message));
  }
  return out;
}

std::vector<std::string> RecordingTransport::names() const {
  std::vector<std::string> out;
  for (const HostMessage& message : messages()) out.push_back(message.name);
  return out;
}

ScopedRecordingTransport::ScopedRecordingTransport() {
  auto recorder = std::make_unique<RecordingTransport>();
  // Taken before the move, which empties recorder.
  m_recorder = recorder.get();
  m_previous = HostBridge::setTransport(std::move(recorder));
}

ScopedRecordingTransport::~ScopedRecordingTransport() { HostBridge::setTransport(std::move(m_previous)); }
