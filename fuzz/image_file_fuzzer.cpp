// Any bytes as an image file, read the way an application reads a photo. Whatever is read is a whole, opaque picture.
#include <leptonica/allheaders.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "zentrova/bitmap.h"

using ZentrovaCore::Bitmap;

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    setMsgSeverity(L_SEVERITY_NONE);  // the complaints about broken files
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A file in memory, so that each run touches no disk.
    const int file = memfd_create("image", 0);
    if (file < 0 || write(file, data, size) != static_cast<ssize_t>(size)) std::abort();
    const auto image = Bitmap::fromFile("/proc/self/fd/" + std::to_string(file));
    close(file);
    if (!image) return 0;
    if (image->isEmpty() || image->pixels().size() != image->bytesPerRow() * image->height()) std::abort();
    if (image->format() == Bitmap::Format::kGrey) return 0;
    const auto pixels = image->pixels();
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        if (pixels[alpha] != 255) std::abort();  // transparency is laid on white
    return 0;
}
