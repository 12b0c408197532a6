// read_image PICTURE: prints the QR code in a picture.
#include <zentrova/zentrova.h>

#include <iostream>

using namespace ZentrovaCore;

int main(int argc, char** argv) {
    const Bitmap image = Bitmap::fromFile(argv[argc - 1]).value().converted(Bitmap::Format::kGrey);
    const auto config = Config::createConfig().config();
    config->qr().setEnabled(true);
    for (auto& result : iZentrova::decodeImageInMemory(*config, image.pixels().data(), image.width(), image.height()))
        std::cout << result.textualData().value_or("") << '\n';
}
