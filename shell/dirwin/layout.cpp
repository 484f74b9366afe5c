#include "shell/dirwin/dirwin.h"

namespace vd {

void drawStatus(Shell&, int) {}

} // namespace vd
