#pragma once

#include "zentrova/export.h"
#include "zentrova_sdk/types.h"

namespace ZentrovaSDK {

/// The codes of the domain "Zentrova".
enum class ZentrovaError {
    invalidURL,
    dataUnavailable,
    invalidDataFormat,
    fileNotFound,
    invalidROIFormat,
    missingROIValues,
    argumentOutOfBounds,
    configNotSet,
};

/// The error with its domain and message.
ZENTROVA_API Error nsError(ZentrovaError code);

}  // namespace ZentrovaSDK
