// read_image PICTURE: prints the QR codes in a picture.
#include <zentrova/zentrova.h>

#include <iostream>

using namespace ZentrovaCore;

// Exits with 0 if anything was read, 1 if nothing was, and 2 for wrong usage or an unreadable
// picture.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: read_image PICTURE\n";
        return 2;
    }
    const BitmapFile file = Bitmap::readFile(argv[1]);
    if (!file.bitmap) {
        std::cerr << "read_image: '" << argv[1] << "' " << file.reason() << '\n';
        return 2;
    }
    // The decoding call below is told no pixel format, so the picture is made grey first.
    const Bitmap image = file.bitmap->converted(Bitmap::Format::kGrey);
    const auto config = Config::createConfig().config();  // every decoder off, one result a picture
    config->qr().setEnabled(true);
    config->setMaximumResultsCount(10);
    const Results results =
        iZentrova::decodeImageInMemory(*config, image.pixels().data(), image.width(), image.height());
    // A result without text still prints an empty line.
    for (const auto& result : results) std::cout << result.textualData().value_or("") << '\n';
    return results.empty() ? 1 : 0;
}
