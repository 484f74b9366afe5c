// Ordering relations by the name of their program.
#include "shell/programs/relations.h"

namespace vd {

void sortRelations(std::vector<std::unique_ptr<Relation>>& list, int count) {
    // An exchange sort: the lists are a handful of records, and equal names keep no
    // promised order.
    for (int i = 0; i < count - 1; ++i)
        for (int j = i + 1; j < count; ++j)
            if (list[static_cast<size_t>(i)]->programName.compare(list[static_cast<size_t>(j)]->programName) > 0)
                list[static_cast<size_t>(i)].swap(list[static_cast<size_t>(j)]);
}

} // namespace vd
