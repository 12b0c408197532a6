#include "engine/reader.h"

namespace NSZentrova {

const std::vector<Family>& Families() {
    static const std::vector<Family> families{
        // Cheap and certain first, so that their symbols are not offered to the others.

        // Bars.

        // Stacked rows.

        // Whole-frame searches.
    };
    return families;
}

}  // namespace NSZentrova
