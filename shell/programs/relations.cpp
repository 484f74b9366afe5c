// Looking up the relation of a document's extension.
#include "shell/programs/relations.h"

namespace vd {

int findRelation(const Shell& s, const std::string& extension) {
    const auto& list = s.desk.relations;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->extension1 == extension || list[i]->extension2 == extension) return static_cast<int>(i);
    return -1;
}

} // namespace vd
