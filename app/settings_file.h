// Settings files as zentrova-camera takes them.
#pragma once

#include <string>

/// The JSON text of a settings file, checked against `reference`, the JSON of settings that holds every key. The
/// library takes any JSON forgivingly: it applies nothing from a list, passes over a key it does not know and disables
/// a decoder given a text. So a file that is not JSON, or whose top level is not an object, is refused here with a
/// std::runtime_error that says where; and a key that is not a setting, or a value of the wrong kind, is named on
/// standard error, with what becomes of it.
std::string ReadSettingsFile(const std::string& path, const std::string& reference);
