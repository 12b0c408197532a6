// Runs the sample applications as a user would.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/bitmaps.h"

namespace NSZentrova {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

class Programs : public testing::Test {
protected:
    Programs() {
        std::filesystem::create_directory(folder);
        EXPECT_TRUE(ToBitmap(Render(BARCODE_CODE128, "A\x1B\"B")).writePNG(folder / "code.png"));
        EXPECT_TRUE(ToBitmap(Scene(64, 64).Photograph()).writePNG(folder / "blank\xFF.png"));
    }
    ~Programs() override { std::filesystem::remove_all(folder); }

    /// Returns the exit status, and leaves both streams in `output`.
    int Run(const std::string& command) {
        FILE* pipe =
            popen(("cd '" + folder.string() + "' && '" ZENTROVA_PROGRAMS "'/" + command + " 2>&1").c_str(), "r");
        output.clear();
        for (int c = 0; (c = fgetc(pipe)) != EOF;) output += static_cast<char>(c);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::filesystem::path folder = testing::TempDir() + "programs_" + std::to_string(getpid());
    std::string output;
};

TEST_F(Programs, ScanPrintsALinePerResultOrJsonPerFile) {
    EXPECT_EQ(Run("zentrova scan code.png code.png"), 0);
    EXPECT_EQ(output, "code.png: Code 128: A\\x1b\"B\ncode.png: Code 128: A\\x1b\"B\n");

    EXPECT_EQ(Run("zentrova scan --json --types qr,code128 --set upcEanDeblur=1 code.png blank*"), 0);
    EXPECT_THAT(
        output,
        MatchesRegex(
            R"(\{"file":"code.png","ms":[0-9.]+,"results":\[\{"barcodeType":4,"barcodeTypeName":"Code 128",)"
            R"("text":"A\\u001B\\"B","hex":"411b2242","corners":\[(\[[0-9]+,[0-9]+\],?){4}\],"extras":\{\}\}\]\})"
            "\n\\{\"file\":\"blank\uFFFD.png\",\"ms\":[0-9.]+,\"results\":\\[\\]\\}\n"));
}

TEST_F(Programs, ExitStatusTellsNothingReadFromBadInput) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"zentrova scan --types qr code.png", 1, ""},
        {"zentrova scan --set code128.minimumLength=9 code.png", 1, ""},
        {"zentrova scan missing.png code.png", 2, "'missing.png' as an image\ncode.png: Code 128"},
        {"zentrova scan --types barcode code.png", 2, "'barcode'"},
        {"zentrova scan --set qr.checksum=1 code.png", 2, "'qr.checksum'"},
        {"zentrova scan --set formatting=yes code.png", 2, "'yes'"},
        {"zentrova scan --speed 4 code.png", 2, "--speed"},
        {"zentrova-camera --snapshot out.png missing.mp4", 2, "'missing.mp4'"},
        {"zentrova-camera --template none code.png", 2, "'none'"},
    };
    for (const auto& [command, status, message] : cases) {
        EXPECT_EQ(Run(command), status) << command;
        EXPECT_THAT(output, HasSubstr(message));
    }
}

TEST_F(Programs, CameraPlaysAVideoToItsEndAndSavesTheView) {
    {
        std::ofstream video(folder / "moving.y4m", std::ios::binary);
        video << "YUV4MPEG2 W480 H270 F25:1 Cmono\n";
        for (int i = 0; i < 25; ++i) {
            const ZVImage frame =
                Render(BARCODE_QRCODE, "On the move",
                       {.centre = ZVPoint{150.F + 4 * i, 135}, .frameWidth = 480, .frameHeight = 270});
            video << "FRAME\n" << std::string(frame.Bytes().begin(), frame.Bytes().end());
        }
    }
    EXPECT_EQ(Run("zentrova-camera --template qr --snapshot view.png moving.y4m"), 0);
    EXPECT_EQ(output, "QR: On the move\n");
    EXPECT_EQ(Run("zentrova scan view.png"), 0);
}

}  // namespace
}  // namespace NSZentrova
