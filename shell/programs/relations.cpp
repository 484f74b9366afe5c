// Looking up the relation of a document's extension.
#include "shell/programs/relations.h"

namespace vd {

int findRelation(const Shell& s, const std::string& extension) {
    // A relation the user made comes before the viewer's relations of a first start.
    const auto& list = s.desk.relations;
    int viewer = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->extension1 != extension && list[i]->extension2 != extension) continue;
        if (!isViewerRelation(*list[i])) return static_cast<int>(i);
        if (viewer < 0) viewer = static_cast<int>(i);
    }
    return viewer;
}

} // namespace vd
