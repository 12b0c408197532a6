// Turns command-line words into settings. A word that makes no sense throws std::invalid_argument.
#pragma once

#include <zentrova/zentrova.h>

#include <string>
#include <string_view>
#include <vector>

/// The decoders, named after the properties of Config.
std::vector<std::string> AllDecoderNames();

/// Those that are safe on unknown input.
std::vector<std::string> DefaultDecoderNames();

void EnableDecoders(ZentrovaCore::Config& config, const std::vector<std::string>& names);

/// Applies NAME=VALUE, where NAME is a general property, `decoder.property` or a custom option. A value outside the
/// range that gives it a meaning is refused, with the range.
void ApplySetting(ZentrovaCore::Config& config, const std::string& assignment);

/// The names that ApplySetting takes, and their ranges, as help.
std::string ListOfSettings();

/// Words that each begin with a space, in lines of 80 columns that begin with two.
std::string Wrapped(std::string_view words);
