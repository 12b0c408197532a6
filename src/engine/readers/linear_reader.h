// Linear and postal symbols.
#pragma once

#include "engine/reader.h"

namespace NSZentrova {

Family LinearFamily();

}  // namespace NSZentrova
