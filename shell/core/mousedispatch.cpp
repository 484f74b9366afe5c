// The mouse dispatch: what a press below the menu bar means.
#include "shell/core/core.h"

namespace vd {

void mouseDispatch(Shell& s) { waitRelease(s); }

} // namespace vd
