#pragma once

#include <vector>

namespace NSZentrova::pdf417 {

// Erases the first item with the largest error when that exceeds `limit`, and says whether it did. Fits are made robust
// by repeating fit and erasure until nothing is erased.
template <typename Item, typename Error>
bool EraseWorst(std::vector<Item>& items, float limit, Error error) {
    auto worst = items.end();
    for (auto item = items.begin(); item != items.end(); ++item) {
        if (const float found = error(*item); found > limit) {
            limit = found;
            worst = item;
        }
    }
    if (worst == items.end()) return false;
    items.erase(worst);
    return true;
}

}  // namespace NSZentrova::pdf417
