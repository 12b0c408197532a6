// Runs the sample applications as a user would.
#include <gmock/gmock.h>
#include <rapidjson/document.h>
#include <rapidjson/istreamwrapper.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/bitmaps.h"

namespace NSZentrova {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using namespace std::string_literals;

// A PNG file whose header claims a size, with too few rows for it.
std::string PngClaiming(const std::filesystem::path& small, std::uint32_t width, std::uint32_t height) {
    std::ostringstream contents;
    contents << std::ifstream(small, std::ios::binary).rdbuf();
    std::string png = std::move(contents).str();
    const auto put = [&png](std::size_t at, std::uint32_t value) {
        // PNG numbers are big-endian: 17000 is written as 00 00 42 68.
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<char>(value >> (24 - 8 * i));
    };
    constexpr std::size_t kHeaderType = 12;  // then the width and height, and the checksum of the four and the rest
    constexpr std::size_t kHeaderChecksum = 29;
    // The type takes 4 bytes, so the width is at offset 16 and the height at 20.
    put(kHeaderType + 4, width);
    put(kHeaderType + 8, height);
    // The CRC-32 that PNG uses, bit by bit: it starts with all ones and is inverted at the end. It
    // has to be computed after both numbers are in place; with a stale checksum the file could be
    // refused for that, and the claimed size would go untested.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = kHeaderType; i < kHeaderChecksum; ++i) {
        crc ^= static_cast<std::uint8_t>(png[i]);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    put(kHeaderChecksum, ~crc);
    return png;
}

// Gives each test a folder of its own with three pictures, and removes it afterwards. Tests write
// further files there and call Run, then look at the exit status and at `output`.
class Programs : public testing::Test {
protected:
    Programs() {
        std::filesystem::create_directory(folder);
        // The text holds an escape character and a quote, which the program has to make visible in
        // plain output and escape in JSON.
        EXPECT_TRUE(ToBitmap(Render(BARCODE_CODE128, "A\x1B\"B")).writePNG(folder / "code.png"));
        // The name is not valid UTF-8, so it cannot go into JSON unchanged.
        EXPECT_TRUE(ToBitmap(Scene(64, 64).Photograph()).writePNG(folder / "blank\xFF.png"));
        EXPECT_TRUE(ToBitmap(ZVImage::Filled(40000, 1, 200)).writePNG(folder / "wide.png"));
    }
    ~Programs() override { std::filesystem::remove_all(folder); }

    /// Returns the exit status, and leaves both streams in `output`.
    /// A video of the same frame over and over.
    void WriteVideo(const std::string& name, const ZVImage& frame, int frames = 10) const {
        std::ofstream video(folder / name, std::ios::binary);
        // A Y4M file is a line of text and then, for each picture, a line "FRAME" and the raw
        // pixels. Cmono means brightness alone, one byte per pixel, so a grey frame can be written
        // as it is.
        video << "YUV4MPEG2 W" << frame.width << " H" << frame.height << " F25:1 Cmono\n";
        for (int i = 0; i < frames; ++i) video << "FRAME\n" << std::string(frame.Bytes().begin(), frame.Bytes().end());
    }

    /// `environment` goes before the program, as "env -u DISPLAY".
    int Run(const std::string& command, const std::string& environment = "") {
        // A shell runs the command inside the folder, so tests can use relative names, wildcards
        // and pipes. With a pipe in `command`, the redirection and the exit status are those of
        // its last program.
        FILE* pipe =
            popen(("cd '" + folder.string() + "' && " + environment + " '" ZENTROVA_PROGRAMS "'/" + command + " 2>&1")
                      .c_str(),
                  "r");
        output.clear();
        // An int and not a char, since EOF has to differ from a byte FF in the output.
        for (int c = 0; (c = fgetc(pipe)) != EOF;) output += static_cast<char>(c);
        // The status is encoded and has to be unpacked. A shell ended by a signal has no exit
        // status and gives -1, which matches none of the expected values.
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The process number keeps test processes that run side by side apart. Tests within one
    // process reuse the name, which works because the destructor empties the place.
    const std::filesystem::path folder = testing::TempDir() + "programs_" + std::to_string(getpid());
    std::string output;
};

TEST_F(Programs, ScanPrintsALinePerResultOrJsonPerFile) {
    EXPECT_EQ(Run("zentrova scan code.png code.png"), 0);
    EXPECT_EQ(output, "code.png: Code 128: A\\x1b\"B\ncode.png: Code 128: A\\x1b\"B\n");

    // The wildcard stands for the file name with the byte FF, which appears in the JSON as the
    // replacement character. Time and corners vary, so the pattern fixes just their form; it has
    // to match the whole output, so any extra line fails.
    EXPECT_EQ(Run("zentrova scan --json --types qr,code128 --set upcEanDeblur=1 code.png blank*"), 0);
    EXPECT_THAT(
        output,
        MatchesRegex(
            R"(\{"file":"code.png","ms":[0-9.]+,"results":\[\{"barcodeType":4,"barcodeTypeName":"Code 128",)"
            R"("text":"A\\u001B\\"B","hex":"411b2242","corners":\[(\[[0-9]+,[0-9]+\],?){4}\],"extras":\{\}\}\]\})"
            "\n\\{\"file\":\"blank\uFFFD.png\",\"ms\":[0-9.]+,\"results\":\\[\\]\\}\n"));
}

TEST_F(Programs, ExitStatusTellsNothingReadFromBadInput) {
    // Status 1 means that the input was fine but nothing was read, as when the 4 characters fall
    // short of a minimum length of 9. Status 2 means a bad argument or file, and it stands even if
    // another file was decoded: after missing.png, code.png is still printed.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"zentrova scan --types qr code.png", 1, ""},
        {"zentrova scan --set code128.minimumLength=9 code.png", 1, ""},
        {"zentrova scan missing.png code.png", 2, "'missing.png' does not exist\ncode.png: Code 128"},
        {"zentrova scan wide.png code.png", 2,
         "'wide.png' is 40000 x 1 pixels, more than can be decoded: at most 32768 on a side and 268435456 in all\n"
         "code.png: Code 128"},
        {"zentrova scan --types barcode code.png", 2, "'barcode'"},
        {"zentrova scan --types QR code.png", 2, "'QR': did you mean 'qr'?"},
        {"zentrova scan --set qr.checksum=1 code.png", 2, "'qr.checksum'"},
        {"zentrova scan --set formatting=yes code.png", 2, "'yes'"},
        {"zentrova scan --set formatting=99999999999999 code.png", 2, "out of range, which is 0 to 4"},
        {"zentrova scan --set maximumResultsCount=-3 code.png", 2, "out of range, which is at least 1"},
        {"zentrova scan --set decoding_timeout_ms=-5 code.png", 2, "out of range, which is at least 0"},
        {"zentrova scan --set upcEanDeblur=7 code.png", 2, "out of range, which is 0 or 1"},
        {"zentrova scan --types qr,ocrText code.png", 2, "--set enable_ocr_functionality=1"},
        {"zentrova scna code.png", 2, "unknown command 'scna'"},
        {"zentrova scan --speed 4 code.png", 2, "--speed"},
        {"zentrova-camera --snapshot out.png missing.mp4", 2, "'missing.mp4'"},
        {"zentrova-camera --template none code.png", 2, "'none'"},
    };
    for (const auto& [command, status, message] : cases) {
        EXPECT_EQ(Run(command), status) << command;
        EXPECT_THAT(output, HasSubstr(message));
    }
}

TEST_F(Programs, ScanSaysWhyAFileIsNotRead) {
    std::filesystem::create_directory(folder / "pictures");
    std::ofstream(folder / "empty.png").flush();
    std::ofstream(folder / "letter.png") << "This is a letter, not a picture.";
    // Each side is below 32768, but 17000 x 17000 is 289000000 pixels, over the limit of
    // 268435456. This reaches the check of the area, where wide.png fails by its side.
    std::ofstream(folder / "huge.png", std::ios::binary) << PngClaiming(folder / "code.png", 17000, 17000);
    // 100 x 10000 is within both limits, so the lack of rows shows up when the pixels are read.
    std::ofstream(folder / "cut.png", std::ios::binary) << PngClaiming(folder / "code.png", 100, 10000);
    const std::pair<const char*, const char*> cases[] = {
        {"pictures", "'pictures' is a folder"},
        {"empty.png", "'empty.png' is empty"},
        {"/dev/null", "'/dev/null' is empty"},
        {"letter.png", "'letter.png' is not a picture in a format that is read"},
        {"huge.png", "'huge.png' is 17000 x 17000 pixels, more than can be decoded"},
        {"cut.png", "'cut.png' is damaged or cut short"},
    };
    for (const auto& [file, message] : cases) {
        EXPECT_EQ(Run("zentrova scan "s + file), 2) << file;
        EXPECT_THAT(output, HasSubstr(message));
    }
    // A JPEG file that ends early is made whole, as a camera's frame would be, and scanned; but not in silence.
    std::ifstream sample(ZENTROVA_SAMPLES "/parcel.jpg", std::ios::binary);
    const std::string photo{std::istreambuf_iterator<char>(sample), {}};
    // Multiplied before it is divided, since 9 / 10 in whole numbers would be 0 and leave an empty
    // file.
    std::ofstream(folder / "cut.jpg", std::ios::binary) << photo.substr(0, photo.size() * 9 / 10);
    // The status is 2 although the part that is there gets scanned.
    EXPECT_EQ(Run("zentrova scan cut.jpg"), 2);
    EXPECT_THAT(output, HasSubstr("'cut.jpg' is cut short: only the part that it holds is decoded"));
}

TEST_F(Programs, CameraPlaysAVideoToItsEndAndSavesTheView) {
    {
        // The inner block closes the file, so that its last frames are on disk before the program
        // opens it.
        std::ofstream video(folder / "moving.y4m", std::ios::binary);
        video << "YUV4MPEG2 W480 H270 F25:1 Cmono\n";
        for (int i = 0; i < 25; ++i) {
            // The symbol moves 4 pixels per frame, from 150 to 246 over the 25 frames. The single
            // line expected below shows that it counts as the same symbol all along.
            const ZVImage frame =
                Render(BARCODE_QRCODE, "On the move",
                       {.centre = ZVPoint{150.F + 4 * i, 135}, .frameWidth = 480, .frameHeight = 270});
            video << "FRAME\n" << std::string(frame.Bytes().begin(), frame.Bytes().end());
        }
    }
    EXPECT_EQ(Run("zentrova-camera --template qr --snapshot view.png moving.y4m"), 0);
    EXPECT_EQ(output, "QR: On the move\n");
    // The saved view has to be a picture in which the symbol can still be read.
    EXPECT_EQ(Run("zentrova scan view.png"), 0);
}

TEST_F(Programs, CameraShowsEverySymbolInView) {
    Scene scene(640, 360);
    scene.Place(BARCODE_QRCODE, "Left", {.centre = ZVPoint{110, 180}});
    scene.Place(BARCODE_DATAMATRIX, "Middle", {.centre = ZVPoint{260, 180}});
    scene.Place(BARCODE_CODE128, "Right", {.pitch = 2, .centre = ZVPoint{480, 180}});
    WriteVideo("three.y4m", scene.Photograph());
    // Sorted, so that the test does not depend on the order in which the three symbols are
    // reported.
    EXPECT_EQ(Run("zentrova-camera --snapshot view.png three.y4m | sort"), 0);
    EXPECT_EQ(output, "Code 128: Right\nData Matrix: Middle\nQR: Left\n");
}

TEST_F(Programs, CameraSaysWhatASettingsFileHoldsThatIsNotTaken) {
    // A file that is no JSON object stops the program with 2. In the last case the file is usable,
    // and each entry that is not taken gets its own message. Column 24 is the brace that cuts
    // "true" short.
    const std::tuple<const char*, int, std::vector<const char*>> cases[] = {
        {"[1, 2]", 2, {"'settings.json' holds a list, where settings are a JSON object"}},
        {"{\n \"decoder\": {\n  \"QR\": {\"enabled\": tru}}}",
         2,
         {"'settings.json' is not JSON: Invalid value. (line 3, column 24)"}},
        {R"({"decoder": {"QR": {"enabled": "yes"}, "general": {"fooBar": 2}}, "colour": 1})",
         1,
         {"decoder > QR > enabled is \"yes\", where a number or true or false is read, and so QR is disabled",
          "'fooBar' in decoder > general is not a setting", "'colour' is not a setting"}},
    };
    WriteVideo("blank.y4m", Scene(64, 64).Photograph(), 2);
    for (const auto& [json, status, messages] : cases) {
        // The stream is a temporary, closed at the end of the statement, so the program finds the
        // settings complete.
        std::ofstream(folder / "settings.json") << json;
        EXPECT_EQ(Run("zentrova-camera --config settings.json --snapshot view.png blank.y4m"), status) << json;
        for (const char* message : messages) EXPECT_THAT(output, HasSubstr(message));
    }
}

TEST_F(Programs, CameraReadsAsMuchWithATemplateAsWithItsSettingsInAFile) {
    std::ifstream templates(ZENTROVA_RESOURCES "/templates.json");
    rapidjson::IStreamWrapper stream(templates);
    rapidjson::Document all;
    all.ParseStream(stream);
    rapidjson::StringBuffer qr;
    rapidjson::Writer<rapidjson::StringBuffer> writer(qr);
    // Writes the one template out as a settings file of its own, so that both runs below get the
    // same settings by different ways.
    all["qr"].Accept(writer);
    std::ofstream(folder / "qr.json") << qr.GetString();

    std::ofstream video(folder / "two.y4m", std::ios::binary);
    video << "YUV4MPEG2 W480 H270 F25:1 Cmono\n";
    for (const char* text : {"First", "Second"}) {
        const ZVImage frame = Render(BARCODE_QRCODE, text, {.frameWidth = 480, .frameHeight = 270});
        // The second symbol takes the exact place of the first after 15 frames. The view has to
        // notice the new text there and report it too.
        for (int i = 0; i < 15; ++i) video << "FRAME\n" << std::string(frame.Bytes().begin(), frame.Bytes().end());
    }
    // The stream is still in scope during the runs, so without this the frames left in its buffer
    // would be missing from the file.
    video.close();
    EXPECT_EQ(Run("zentrova-camera --template qr --snapshot view.png two.y4m"), 0);
    EXPECT_EQ(output, "QR: First\nQR: Second\n");
    EXPECT_EQ(Run("zentrova-camera --config qr.json --snapshot view.png two.y4m"), 0);
    EXPECT_EQ(output, "QR: First\nQR: Second\n");
}

TEST_F(Programs, CameraSaysWhatItNeedsBeforeItPlays) {
    WriteVideo("code.y4m", Render(BARCODE_QRCODE, "Unseen", {.frameWidth = 320, .frameHeight = 180}));
    // Without a display, nothing but our own words.
    EXPECT_EQ(Run("zentrova-camera code.y4m", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 2);
    EXPECT_EQ(output,
              "zentrova-camera: cannot open a window: no display (DISPLAY or WAYLAND_DISPLAY) to show it on; "
              "--snapshot OUT.png scans without one\n");
    // The text "Unseen" is absent from the output, so the target is checked before the video
    // plays.
    EXPECT_EQ(Run("zentrova-camera --snapshot missing/view.png code.y4m"), 2);
    EXPECT_EQ(output, "zentrova-camera: cannot write 'missing/view.png': No such file or directory\n");
    // A still picture plays as a video of one frame, which ends before the view begins to read.
    EXPECT_EQ(Run("zentrova-camera --snapshot view.png code.png"), 1);
    EXPECT_THAT(output, HasSubstr("'code.png' gave 1 frame, and the view reads none of the first 5"));
}

// The frames are grey, so whatever has colour in the view is the overlay.
double ColouredShare(const ZentrovaCore::Bitmap& view, ZVRectInt area) {
    // The area must not be empty, as its size is the divisor, and it has to lie within the view.
    int coloured = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            const uint8_t* pixel = view.pixelAt(x, y);
            // Grey has equal channels, and the threshold leaves room for small differences. A
            // pixel of 200, 120, 120 differs by 80 and counts as coloured.
            coloured += std::max({std::abs(pixel[0] - pixel[1]), std::abs(pixel[1] - pixel[2])}) > 40;
        }
    }
    return static_cast<double>(coloured) / (area.width * area.height);
}

TEST_F(Programs, ArHeadersStandAboveTheirSymbols) {
    // A 640 x 360 frame fills the 1280 x 720 view at twice its size. A QR symbol of 21 modules of 4 pixels is 168
    // pixels high there, and the header is 19 high.
    for (const int symbology : {BARCODE_QRCODE, BARCODE_DATAMATRIX}) {
        const std::string text = symbology == BARCODE_QRCODE ? "Header on top" : "01234567";
        WriteVideo("one.y4m", Render(symbology, text, {.frameWidth = 640, .frameHeight = 360}));
        // Stops the test on failure, as the view saved for the symbol before would otherwise be
        // examined again.
        ASSERT_EQ(Run("zentrova-camera --template ar --snapshot view.png one.y4m"), 0) << output;
        const auto view = ZentrovaCore::Bitmap::fromFile(folder / "view.png").value();
        // The QR symbol is 168 high, half of which is 84. Eight digits fit a Data Matrix of 12
        // modules: 12 x 4 pixels, doubled, is 96, and half is 48.
        const int half = symbology == BARCODE_QRCODE ? 84 : 48;  // of the symbol's side in the view
        // For the QR symbol, whose top is at 276, this strip runs from 260 to 270 and so lies
        // inside the header, which reaches up to about 257.
        EXPECT_GT(ColouredShare(view, ZVRectInt{640 - half + 8, 360 - half - 16, 2 * half - 16, 10}), 0.8) << text;
        // The strip just left of the symbol has to stay grey, which tells a header on top from one
        // at the side or a coloured frame all round.
        EXPECT_LT(ColouredShare(view, ZVRectInt{640 - half - 16, 360 - half + 8, 10, 2 * half - 16}), 0.2) << text;
    }
}

}  // namespace
}  // namespace NSZentrova
