// zentrova-camera: the scanner view on a camera or a video file.
#include <zentrova_sdk/zentrova_sdk.h>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <stdexcept>
#include <utility>

#include "common.h"
#include "settings_file.h"

namespace {

using namespace ZentrovaSDK;

constexpr Size kViewSize{1280, 720};
// The templates read one symbol and close the session; this program scans on, and shows all that is in view.
constexpr int kMostResultsPerFrame = 200;
// The view passes over the first frames of a session, as a camera's exposure settles.
constexpr int kWarmUpFrames = 5;

// An empty configFile means that the template is used, and an empty snapshot means that a window
// is opened.
struct Options {
    std::string templateName = "all";
    std::string configFile;
    std::string snapshot;
    std::string source;
};

class Printer final : public ZentrovaResultDelegate {
public:
    // Whether AR mode is on is fixed at construction, so the settings have to be complete by then.
    explicit Printer(bool tracksSelection) : tracksSelection_(tracksSelection) {}

    void scanningFinished(const Results& results, const std::optional<Thumbnails>& /*thumbnails*/,
                          const std::optional<Bitmap>& /*image*/) override {
        // In AR mode each call brings the whole selection, of which only the additions are news.
        const std::set<std::string> known = std::exchange(selection_, {});
        // With A and B in one call and B and C in the next, the second prints only C. Just the
        // latest selection is remembered, so A is printed again if it comes back later. Outside AR
        // mode the remembered set stays empty and every result is printed.
        for (const ZVDecoderResult& result : results) {
            const std::string line = Describe(result);
            // Compared with the previous call only, so two equal lines within one call are both
            // printed. std::endl flushes, which shows a result while the video is still running.
            if (!known.contains(line)) std::cout << line << std::endl;
            if (tracksSelection_) selection_.insert(line);
            anyRead_ = true;
        }
    }

    [[nodiscard]] bool AnyRead() const { return anyRead_; }

private:
    bool tracksSelection_;
    std::set<std::string> selection_;
    bool anyRead_ = false;
};

// The settings as they stand before the import serve as the reference for the file's keys, so they
// must already be filled with defaults.
void ApplyFile(const ZentrovaHelper::Settings& settings, const std::string& path) {
    const std::string json = ReadSettingsFile(path, ZentrovaHelper::configToJSON(*settings).value_or("{}"));
    // The callback captures by reference and throws, so it relies on being run within this call;
    // the exception then passes through the library to ReportingErrors.
    ZentrovaHelper::applyConfigSettingsFromJson(settings, json, [&](const auto& /*applied*/, const auto& error) {
        if (error) throw std::runtime_error("cannot use '" + path + "': " + error->message);
    });
}

// A template and the same settings in a file give the same scan.
ZentrovaHelper::Settings MakeSettings(const Options& options) {
    // Starts from the defaults, puts either the file or the template on top, and sets its own two
    // values last so that neither source can undo them.
    auto settings = ZentrovaConfig::initWithDefaultDecoderConfig();
    if (!options.configFile.empty()) {
        ApplyFile(settings, options.configFile);
    } else {
        // The parser accepts any word as a template name, so an unknown one is found here, before
        // the device is opened.
        const auto configTemplate = ZentrovaHelper::templateNamed(options.templateName);
        if (!configTemplate) throw std::runtime_error("unknown template '" + options.templateName + "'");
        ZentrovaHelper::applyConfigSettingsFromTemplate(settings, *configTemplate);
    }
    settings->setCloseSessionOnResultEnabled(false);  // there is no next screen to go on to
    // The settings may come without a decoder configuration, and then there is no limit to set.
    if (const auto decoders = settings->decoderConfig()) decoders->setMaximumResultsCount(kMostResultsPerFrame);
    return settings;
}

// Found out before the video plays, rather than after.
void CheckWritable(const std::string& path) {
    // A bare name such as out.png has an empty parent path; made absolute, it has the current
    // folder as its parent.
    const std::filesystem::path file = std::filesystem::absolute(path);
    std::error_code error;
    // The overloads with an error code return false for a path that does not exist, where the
    // others could throw.
    if (std::filesystem::is_directory(file, error))
        throw std::runtime_error("cannot write '" + path + "': it is a folder");
    const bool exists = std::filesystem::exists(file, error);
    // An existing file is tested itself, and for a new one its folder is tested, since that is
    // where the file will be created. A missing folder fails here too, and errno supplies the
    // reason. Nothing is written by the test.
    if (access((exists ? file : file.parent_path()).c_str(), W_OK) != 0)
        throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
}

class FrameCounter final : public ZentrovaPreviewFramesDelegate {
public:
    void cameraFrameReceivedWithSampleBuffer(const SampleBuffer& /*sampleBuffer*/) override { ++frames_; }
    [[nodiscard]] int Frames() const { return frames_; }

private:
    // Atomic, so that frames may be counted on one thread and read on another.
    std::atomic<int> frames_ = 0;
};

void AddButtons(ZentrovaView& view) {
    const ButtonStyle style{.backgroundColor = Color::black().withAlpha(0.5), .cornerRadius = 8};
    view.setSafeAreaInsets({.top = 12});
    // Ends the main loop in the same way as closing the window does, so both lead to the orderly
    // finish in Scan.
    view.configureCloseButtonWithVisible(true, style, std::nullopt, MainLoop::quit);
    view.configureFlashButtonWithVisible(true, style);
    view.configureZoomButtonWithVisible(true, style);
}

// Fills the caller's optional, so that Scan can destroy the window before the view. The buttons
// are added only once there is a window, which leaves them out of a snapshot.
void OpenWindow(std::optional<Window>& window, ZentrovaView& view) {
    try {
        window.emplace("Zentrova", view, MainLoop::quit);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string("cannot open a window: ") + error.what() +
                                 "; --snapshot OUT.png scans without one");
    }
    AddButtons(view);
}

// Settings and the snapshot's path are checked before the device is opened, so mistakes in them
// show at once.
ExitStatus Scan(const Options& options) {
    const auto settings = MakeSettings(options);
    if (!options.snapshot.empty()) CheckWritable(options.snapshot);
    const auto device = CaptureDevice::open(options.source, MainLoop::quit);
    if (!device) throw std::runtime_error("cannot open '" + options.source + "' as a camera or a video");
    Cameras::setAvailable({device});

    // Declared before the window, which is built on it, so the view is destroyed after the window
    // on every way out, including an exception.
    ZentrovaView view(kViewSize);
    view.setConfig(settings);
    const auto counter = std::make_shared<FrameCounter>();
    view.setPreviewFramesDelegate(counter);
    std::optional<Window> window;
    if (options.snapshot.empty())
        OpenWindow(window, view);
    else
        settings->setBeepOnSuccessEnabled(false);

    // Comes after MakeSettings because a template or a file can switch AR mode on.
    const auto printer = std::make_shared<Printer>(settings->arConfig()->arMode() != ZentrovaARMode::off);
    if (const auto error = view.startScanning(printer)) throw std::runtime_error(error->message);
    MainLoop::run();

    // Lets the frames that are still being decoded finish, with no new ones coming.
    window.reset();
    device->stop();
    MainLoop::runUntilIdle();
    // The view is drawn after the loop has gone idle, so the results of the last frames are in the
    // picture, and before the session is stopped. If writing fails, the status is 2 even though
    // results were printed.
    if (!options.snapshot.empty() && !view.render().writePNG(options.snapshot))
        throw std::runtime_error("cannot write '" + options.snapshot + "'");
    view.stopScanning();
    // Explains an empty result from a very short source. A source that gave 1 frame gets the hint,
    // while one that gave 6 or more frames ends with status 1 and no message.
    if (!printer->AnyRead() && counter->Frames() <= kWarmUpFrames)
        std::cerr << "zentrova-camera: '" << options.source << "' gave " << counter->Frames()
                  << (counter->Frames() == 1 ? " frame" : " frames") << ", and the view reads none of the first "
                  << kWarmUpFrames << ", while the picture settles; 'zentrova scan' reads a still picture\n";
    return printer->AnyRead() ? kSomethingRead : kNothingRead;
}

ExitStatus Run(int argc, char** argv) {
    Options options;
    CLI::App app("Scans a camera or a video file in a window.", "zentrova-camera");
    app.set_version_flag("--version", GetVersion());
    // The pointer is kept for excludes below, which makes --template together with --config an
    // error. The default "all" does not count as given, so --config alone is accepted.
    auto* fromTemplate = app.add_option("--template", options.templateName, "Built-in settings")
                             ->type_name("NAME")
                             ->capture_default_str();
    // A missing file is refused while parsing; the empty description only keeps the validator's
    // text out of the help.
    app.add_option("--config", options.configFile, "Settings as JSON")
        ->type_name("FILE")
        ->check(CLI::ExistingFile.description(""))
        ->excludes(fromTemplate);
    app.add_option("--snapshot", options.snapshot,
                   "Run without a window, as where there is no display, and save the view when the video ends")
        ->type_name("OUT.png");
    app.add_option("DEVICE_OR_VIDEO", options.source, "Such as /dev/video0 or shelf.mp4")->required();
    app.footer(
        "Templates:\n  all all_1d all_2d ar composite dotcode dpm gallery_scan industrial_1d mrz\n  pdf_optimized "
        "postal_codes qr retail_1d vin\n\n"
        "Either way it scans to the end of the video, up to 200 symbols a frame, whatever the settings say of\n"
        "closing the session, and prints what it reads as it reads it. The window needs a display;\n"
        "--snapshot needs none. The view passes over the first 5 frames, so a still picture is for 'zentrova "
        "scan'.\n\n" +
        std::string(kExitStatusHelp));
    if (const auto status = ParseArguments(app, argc, argv)) return *status;
    return Scan(options);
}

}  // namespace

// Errors thrown anywhere in the run, from the settings to the snapshot, end here as one line on
// standard error and status 2.
int main(int argc, char** argv) {
    return ReportingErrors("zentrova-camera", [&] { return Run(argc, argv); });
}
