// Turns command-line words into settings. A word that makes no sense throws std::invalid_argument.
#pragma once

#include <zentrova/zentrova.h>

#include <string>
#include <vector>

/// The decoders, named after the properties of Config.
std::vector<std::string> AllDecoderNames();

/// Those that are safe on unknown input.
std::vector<std::string> DefaultDecoderNames();

void EnableDecoders(ZentrovaCore::Config& config, const std::vector<std::string>& names);

/// Applies NAME=VALUE, where NAME is a general property, `decoder.property` or a custom option.
void ApplySetting(ZentrovaCore::Config& config, const std::string& assignment);
