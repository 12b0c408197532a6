// The inference and OCR libraries take tens of milliseconds to load and bring network and graphics libraries with
// them, which an application that reads only barcodes should not pay for. They sit in modules, loaded on first use.
#pragma once

// Marks the one function that a module exports.
#define ZENTROVA_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

namespace NSZentrova::platform {

// The exported function of a module, which stays loaded for good. Throws std::runtime_error when either is missing.
void* FindModuleEntry(const char* module, const char* entry);

}  // namespace NSZentrova::platform
