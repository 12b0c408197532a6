/*
 * Sends one prefixed line to both syslog and standard error.
 */
#include "platform/system/system_log.h"

#include <syslog.h>

#include <iostream>
#include <string>

namespace NSZentrova::platform {

void SystemLog(std::string_view message) {
    const std::string line = "Zentrova: " + std::string(message) + '\n';
    // Passed as an argument, so percent signs in a message stay as they are.
    syslog(LOG_WARNING, "%s", line.c_str());
    std::cerr << line;
}

}  // namespace NSZentrova::platform
