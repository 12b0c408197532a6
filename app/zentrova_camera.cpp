// zentrova-camera: the scanner view on a camera or a video file.
#include <zentrova_sdk/zentrova_sdk.h>

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "common.h"

namespace {

using namespace ZentrovaSDK;

constexpr Size kViewSize{1280, 720};
// The templates read one symbol and close the session; this program scans on, and shows all that is in view.
constexpr int kMostResultsPerFrame = 200;

struct Options {
    std::string templateName = "all";
    std::string configFile;
    std::string snapshot;
    std::string source;
};

class Printer final : public ZentrovaResultDelegate {
public:
    explicit Printer(bool tracksSelection) : tracksSelection_(tracksSelection) {}

    void scanningFinished(const Results& results, const std::optional<Thumbnails>& /*thumbnails*/,
                          const std::optional<Bitmap>& /*image*/) override {
        // In AR mode each call brings the whole selection, of which only the additions are news.
        const std::set<std::string> known = std::exchange(selection_, {});
        for (const ZVDecoderResult& result : results) {
            const std::string line = Describe(result);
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

void ApplyFile(const ZentrovaHelper::Settings& settings, const std::string& path) {
    std::ostringstream json;
    json << std::ifstream(path).rdbuf();
    ZentrovaHelper::applyConfigSettingsFromJson(settings, json.str(), [&](const auto& /*applied*/, const auto& error) {
        if (error) throw std::runtime_error("cannot use '" + path + "': " + error->message);
    });
}

ZentrovaHelper::Settings MakeSettings(const Options& options) {
    auto settings = ZentrovaConfig::initWithDefaultDecoderConfig();
    if (!options.configFile.empty()) {
        ApplyFile(settings, options.configFile);
        return settings;
    }
    const auto configTemplate = ZentrovaHelper::templateNamed(options.templateName);
    if (!configTemplate) throw std::runtime_error("unknown template '" + options.templateName + "'");
    ZentrovaHelper::applyConfigSettingsFromTemplate(settings, *configTemplate);
    settings->setCloseSessionOnResultEnabled(false);  // there is no next screen to go on to
    settings->decoderConfig()->setMaximumResultsCount(kMostResultsPerFrame);
    return settings;
}

void AddButtons(ZentrovaView& view) {
    const ButtonStyle style{.backgroundColor = Color::black().withAlpha(0.5), .cornerRadius = 8};
    view.setSafeAreaInsets({.top = 12});
    view.configureCloseButtonWithVisible(true, style, std::nullopt, MainLoop::quit);
    view.configureFlashButtonWithVisible(true, style);
    view.configureZoomButtonWithVisible(true, style);
}

ExitStatus Scan(const Options& options) {
    const auto settings = MakeSettings(options);
    const auto device = CaptureDevice::open(options.source, MainLoop::quit);
    if (!device) throw std::runtime_error("cannot open '" + options.source + "' as a camera or a video");
    Cameras::setAvailable({device});

    ZentrovaView view(kViewSize);
    view.setConfig(settings);
    std::optional<Window> window;
    if (options.snapshot.empty()) {
        window.emplace("Zentrova", view, MainLoop::quit);
        AddButtons(view);
    } else {
        settings->setBeepOnSuccessEnabled(false);
    }

    const auto printer = std::make_shared<Printer>(settings->arConfig()->arMode() != ZentrovaARMode::off);
    if (const auto error = view.startScanning(printer)) throw std::runtime_error(error->message);
    MainLoop::run();

    // Lets the frames that are still being decoded finish, with no new ones coming.
    window.reset();
    device->stop();
    MainLoop::runUntilIdle();
    if (!options.snapshot.empty() && !view.render().writePNG(options.snapshot))
        throw std::runtime_error("cannot write '" + options.snapshot + "'");
    view.stopScanning();
    return printer->AnyRead() ? kSomethingRead : kNothingRead;
}

ExitStatus Run(int argc, char** argv) {
    Options options;
    CLI::App app("Scans a camera or a video file in a window.", "zentrova-camera");
    app.set_version_flag("--version", GetVersion());
    auto* fromTemplate = app.add_option("--template", options.templateName, "Built-in settings")
                             ->type_name("NAME")
                             ->capture_default_str();
    app.add_option("--config", options.configFile, "Settings as JSON")
        ->type_name("FILE")
        ->check(CLI::ExistingFile.description(""))
        ->excludes(fromTemplate);
    app.add_option("--snapshot", options.snapshot, "Run without a window and save the view when the video ends")
        ->type_name("OUT.png");
    app.add_option("DEVICE_OR_VIDEO", options.source, "Such as /dev/video0 or shelf.mp4")->required();
    app.footer(
        "Templates:\n  all all_1d all_2d ar composite dotcode dpm gallery_scan industrial_1d mrz\n  pdf_optimized "
        "postal_codes qr retail_1d vin\n\n" +
        std::string(kExitStatusHelp));
    if (const auto status = ParseArguments(app, argc, argv)) return *status;
    return Scan(options);
}

}  // namespace

int main(int argc, char** argv) {
    return ReportingErrors("zentrova-camera", [&] { return Run(argc, argv); });
}
