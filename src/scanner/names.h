// The public and platform names that the scanner's internals use unqualified.
#pragma once

#include "platform/dispatch/timer.h"
#include "platform/ui/canvas.h"
#include "zentrova_sdk/application.h"
#include "zentrova_sdk/zentrova_config.h"
#include "zentrova_sdk/zentrova_error.h"

namespace NSZentrova::scanner {

using namespace std::chrono_literals;
using namespace ZentrovaSDK;
using namespace platform;

using ZentrovaCore::Config;
using ZentrovaCore::iZentrova;
using ZentrovaCore::PixelBuffer;

}  // namespace NSZentrova::scanner
