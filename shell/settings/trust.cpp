// The words for a file that is not trusted.
#include "shell/settings/trust.h"

namespace vd {

std::string distrustMessage(const std::string& name, Trust why, const std::string& outcome) {
    switch (why) {
    case Trust::ForeignOwner: return name + " belongs to another user - " + outcome;
    case Trust::Writable: return "Other users can write to " + name + " - " + outcome;
    case Trust::OpenDirectory: return "Other users can change the directory of " + name + " - " + outcome;
    default: return {};
    }
}

} // namespace vd
