// Press classes of the mouse dispatch.
#pragma once

namespace vd {

struct Shell;

enum class PressClass { Single, Double, Hold, Other };

// Classifies the press the main loop has just seen, by timing and by the Ctrl and Shift
// keys; sets moveFlag, extendFlag and clickTime.
PressClass classifyPress(Shell& s);

} // namespace vd
