// Fuzz target: the replies of the check-in time service and of the invite-code service, read as
// the popups read them.
#include "FuzzSupport.h"
#include "coins/CheckinLayer.h"
#include "coins/EditBoxDialog.h"

LUMORA_FUZZ_TARGET {
  fuzzsupport::setUpOnce();
  const std::string body = fuzzsupport::textOf(data, size);
  if (const std::optional<int64_t> seconds = CheckinLayer::parseServiceTime(body)) CheckinLayer::dayStamp(*seconds);
  EditBoxDialog::readRedeemReply(body);
  EditBoxDialog::readIssuedCode(body);
  return 0;
}
