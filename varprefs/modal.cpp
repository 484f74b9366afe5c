// The input loop of a small window over the form: keys and left clicks, each answered
// and the window drawn again, until one of them closes it.
#include "varprefs/form.h"

namespace vd::varprefs {

void modalLoop(Kit& kit, const std::function<bool(const ModalInput&)>& answer, const std::function<void()>& draw) {
    Machine& m = kit.machine();
    draw();
    for (;;) {
        ModalInput in;
        if (kit.keyReady()) {
            in.key = kit.readKeyRaw();
        } else if (m.mouse().buttons & kLeftButton) {
            const MouseState ms = m.mouse();
            in.clicked = true;
            in.row = ms.row;
            in.col = ms.col;
            while (m.mouse().buttons != 0) m.pump(1);
        } else {
            m.pump(1);
            continue;
        }
        if (!answer(in)) return;
        draw();
    }
}

} // namespace vd::varprefs
