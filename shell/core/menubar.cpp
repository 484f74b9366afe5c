// Menu tracking on the bar.
#include "shell/core/core.h"

namespace vd {

void refreshMenus(Shell&) {}
void handleMenuBar(Shell&) {}
int openMenu(Shell&, int) { return -1; }

} // namespace vd
