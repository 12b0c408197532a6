// Leptonica writes its errors and warnings to the standard error of whichever program it runs in.
#pragma once

#include <leptonica/allheaders.h>

namespace NSZentrova::platform {

// Leptonica's messages repeat what its results say, a null where something failed, and the application that embeds
// us never asked for them; Tesseract calls it on every line it reads. Dropped for the whole process, once.
inline void QuietLeptonica() {
    static const bool kQuiet = [] {
        leptSetStderrHandler([](const char* /*message*/) {});
        return true;
    }();
    (void)kQuiet;
}

}  // namespace NSZentrova::platform
