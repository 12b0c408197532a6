/*
 * Returns the ZENTROVA_VERSION macro as the SDK's version string.
 */
#include "zentrova_sdk/zentrova_sdk.h"

std::string ZentrovaSDK::GetVersion() { return ZENTROVA_VERSION; }
