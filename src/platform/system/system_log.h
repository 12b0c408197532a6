#pragma once

#include <string_view>

namespace NSZentrova::platform {

/// Records a failure that no caller can be told about, in the system log and on standard error.
void SystemLog(std::string_view message);

}  // namespace NSZentrova::platform
