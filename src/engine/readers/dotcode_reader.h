// DotCode, searched for over the whole scan area.
#pragma once

#include "engine/reader.h"

namespace NSZentrova {

Family DotcodeFamily();

}  // namespace NSZentrova
