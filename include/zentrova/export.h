#pragma once

/// Marks what the shared libraries export. Everything else is hidden.
#define ZENTROVA_API __attribute__((visibility("default")))
