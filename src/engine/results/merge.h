// Settles readings that lie in the same place, so that one symbol gives one result.
#pragma once

#include <vector>

#include "model/result.h"

namespace NSZentrova {

// True when `reading` was absorbed by, or lost to, one of `results`. Otherwise it is a result of its own, and those
// that lose to it have been removed. Equal texts in different places stay apart.
bool MergeWithOverlapping(const BaseResult& reading, std::vector<BaseResult>& results);

}  // namespace NSZentrova
