// The scanner library: a camera view, its settings and still-image scanning. This is the only header an application
// needs to include.
#pragma once

#include <string>

#include "zentrova/zentrova.h"
#include "zentrova_sdk/application.h"
#include "zentrova_sdk/capture_device.h"
#include "zentrova_sdk/main_loop.h"
#include "zentrova_sdk/zentrova_config.h"
#include "zentrova_sdk/zentrova_error.h"
#include "zentrova_sdk/zentrova_helper.h"
#include "zentrova_sdk/zentrova_view.h"

namespace ZentrovaSDK {

/// The version of the scanner library; iZentrova::GetLibVersion() gives that of the core.
ZENTROVA_API std::string GetVersion();

}  // namespace ZentrovaSDK
