// The words a box uses for a settings or desktop file that is not trusted; the trust
// itself is platform/trust.h's.
#pragma once
#include <string>

#include "platform/trust.h"

namespace vd {

// The problem box's text for a file that is not trusted: "<name> belongs to another user
// - <outcome>" and so on; at most 71 characters for the names and outcomes used.
std::string distrustMessage(const std::string& name, Trust why, const std::string& outcome);

} // namespace vd
