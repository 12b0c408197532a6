/*
 * Checks that settings announce changes, refuse bad values and survive the way through JSON, be it
 * text, a bundled file or a download. The fixture holds the settings under test, a log of
 * announcements and the last import's failure, and imports change those settings in place.
 * Announcements and downloads arrive when the main loop runs, so tests run it before they look;
 * imports from text and files report before they return.
 */
#include <netinet/in.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "platform/network/url_loader.h"
#include "scanner/fixture.h"

namespace NSZentrova::scanner {
namespace {

// Logs one letter per announcement and the resolution as its number, so that order and count can
// be checked as one string.
struct ChangeLog : ZentrovaConfigChangeDelegate {
    void didChangeUISetting() override { text += "U"; }
    void didChangeARSetting() override { text += "A"; }
    void didChangeCameraResolutionWithResolution(ZentrovaResolution resolution) override {
        text += std::to_string(static_cast<int>(resolution));
    }
    std::string text;
};

class Settings : public ScannerTest {
protected:
    Settings() {
        settings->setConfigChangeDelegate(changes);
        settings->arConfig()->setConfigChangeDelegate(changes);
    }

    // Makes a completion that checks its first argument, the settings on success and null on
    // failure, and stores the outcome. A success clears the failure of an earlier import, so
    // `error` speaks for the last one only.
    ZentrovaHelper::Completion Record() {
        return [this](const ZentrovaHelper::Settings& applied, const std::optional<Error>& failure) {
            EXPECT_EQ(applied, failure ? nullptr : settings);
            error = failure;
        };
    }

    /// Returns the warnings.
    std::string Import(const std::string& json) {
        return OutputOf([&] { ZentrovaHelper::applyConfigSettingsFromJson(settings, json, Record()); });
    }
    std::string ImportGeneral(const std::string& members) {
        return Import(R"({"decoder": {"general": {)" + members + "}}}");
    }
    std::string Export() const { return ZentrovaHelper::configToJSON(*settings).value(); }

    std::shared_ptr<ChangeLog> changes = std::make_shared<ChangeLog>();
    std::shared_ptr<Config> decoder = settings->decoderConfig();
    std::optional<Error> error;
};

TEST_F(Settings, AnnounceEveryAssignmentLaterOnTheMainLoop) {
    settings->setRoiLineWidth(2);
    settings->setRoiLineWidth(2);
    settings->setZentrovaResolution(ZentrovaResolution::FHD);
    settings->setZentrovaResolution(ZentrovaResolution::UHD);
    settings->setLocationLineColor(Color::white());
    settings->arConfig()->setResultLimit(3);
    settings->arConfig()->setArMode(ZentrovaARMode::off);
    EXPECT_EQ(changes->text, "");
    MainLoop::runUntilIdle();
    // Assigning the same width twice announces twice. Both resolution announcements give the same
    // number although two values were assigned: the value is read at delivery, when the last one
    // holds. The colour and the two AR settings add a single A between them, so a setter need not
    // add a letter.
    EXPECT_EQ(changes->text, "UU22A");

    // Also settings that no shared_ptr holds announce, as long as they are there when the main loop comes round.
    changes->text.clear();
    ZentrovaConfig own;
    own.setConfigChangeDelegate(changes);
    own.setRoiLineWidth(3);
    {
        ZentrovaConfig gone;
        gone.setConfigChangeDelegate(changes);
        gone.setZentrovaResolution(ZentrovaResolution::FHD);
    }
    MainLoop::runUntilIdle();
    EXPECT_EQ(changes->text, "U");

    changes->text.clear();
    ImportGeneral(R"("roi_x": 10, "roi_y": 20, "roi_w": 30, "roi_h": 40)");
    EXPECT_EQ(settings->getRegionOfInterest(), (Rect{10, 20, 30, 40}));
    MainLoop::runUntilIdle();
    EXPECT_EQ(changes->text,
              "UUUU"
              "UUUUUUU"
              "0");  // the region's four values, the view's seven, the resolution
}

// The export writes each value as the shortest text of its 32-bit float, and the import checks them as floats: a region
// that ends at the edge comes back although its texts, read as doubles, end 0.000003 past it. It comes back as written.
TEST_F(Settings, AnImportTakesARegionAtTheEdgeAsTheExportWritesIt) {
    ASSERT_FALSE(settings->setRegionOfInterest({25.251833, 0, 100 - 25.251833, 100}));
    const std::string exported = Export();
    ASSERT_THAT(exported, HasSubstr(R"("roi_x": 25.251833,)"));
    ASSERT_THAT(exported, HasSubstr(R"("roi_w": 74.74817,)"));
    ASSERT_FALSE(settings->setRegionOfInterest(Rect::fullScreen()));
    Import(exported);
    const Rect edge{25.251833, 0, 74.74817, 100};
    EXPECT_EQ(settings->getRegionOfInterest(), edge);

    // Past the rounding of floats, the edge holds.
    EXPECT_THAT(ImportGeneral(R"("roi_x": 0.2, "roi_y": 0, "roi_w": 99.9, "roi_h": 100)"),
                HasSubstr("Invalid ROI format"));
    EXPECT_EQ(settings->getRegionOfInterest(), edge);
}

TEST_F(Settings, RefuseARegionOutsideTheViewAndAnImpossibleThreadLimit) {
    for (const Rect& region : {Rect{99, 99, 1, 1}, Rect{10, 20, 90, 80}, Rect{60, 0, -20, 100}})
        EXPECT_FALSE(settings->setRegionOfInterest(region));
    // The third ends at 110. NAN compares false with everything, so a check must ask whether a
    // value is inside, not whether it is outside.
    for (const Rect& region :
         {Rect{99.5, 0, 0.5, 100}, Rect{0, 0, 0, 50}, Rect{50, 50, 60, 10}, Rect{-1, 0, 50, 50}, Rect{NAN, 0, 5, 5}})
        EXPECT_EQ(settings->setRegionOfInterest(region), (Error{"Zentrova", 4, "Invalid ROI format"}));
    EXPECT_EQ(settings->getRegionOfInterest(), (Rect{60, 0, -20, 100}));

    for (const int limit : {0, 100'000})
        EXPECT_EQ(settings->setThreadsLimit(limit), nsError(ZentrovaError::argumentOutOfBounds));
    // The limit is shared by all settings, so it is read from the class, and the fixture puts it
    // back to 2 afterwards.
    EXPECT_FALSE(settings->setThreadsLimit(1));
    EXPECT_EQ(ZentrovaConfig::getThreadsLimit(), 1);
}

TEST(ArSettings, TakeOnlyTheNumbersOfTheirCases) {
    EXPECT_EQ(fromRawValue<ZentrovaARMode>(3), ZentrovaARMode::passive);
    EXPECT_EQ(fromRawValue<ZentrovaAROverlayRefresh>(1), ZentrovaAROverlayRefresh::rate30Hz);
    EXPECT_EQ(fromRawValue<ZentrovaARLocationType>(0), ZentrovaARLocationType::none);
    EXPECT_EQ(fromRawValue<ZentrovaARHeaderShowMode>(2), ZentrovaARHeaderShowMode::selectedOnly);
    // The low 32 bits of 1 << 40 are zero, so a number narrowed before the check would pass for 0.
    for (const std::int64_t number : {-1LL, 4LL, 1LL << 40}) EXPECT_FALSE(fromRawValue<ZentrovaARMode>(number));
    EXPECT_FALSE(fromRawValue<ZentrovaAROverlayRefresh>(2));
    EXPECT_FALSE(fromRawValue<ZentrovaARLocationType>(3));
    EXPECT_FALSE(fromRawValue<ZentrovaARHeaderShowMode>(3));
}

TEST_F(Settings, ExportTheirDefaults) {
    const std::string json = std::regex_replace(Export(), std::regex("\n *"), "");
    for (const char* expected :
         {R"("QR": {"dpmMode": 0,"multiPartMerge": false,"enabled": false,"minimumLength": 0,"maximumLength": 0})",
          R"("Code 128": {"enabled": true,)", R"("ID Document": {"masterChecksum": 0,)", R"("maxThreads": 2,)",
          R"("roi_w": 100,)", R"("locationLineColor": 4291559705,)", R"("roiLineColor": 2144076057,)",
          R"("selectedLocationColor": 4283418231,)", R"("locationTransitionSpeed": 0.3,)",
          R"("headerTextFormat": "[barcode_text]")"})
        EXPECT_THAT(json, HasSubstr(expected));
    EXPECT_FALSE(ZentrovaHelper::configToJSON(ZentrovaConfig()));
    settings->setRoiLineWidth(NAN);
    OutputOf([&] { EXPECT_FALSE(ZentrovaHelper::configToJSON(*settings)); });
}

// A key that is written but not read, or read into the wrong setting, would not come back changed.
TEST_F(Settings, EveryExportedValueSurvivesAnImport) {
    // Each value is later replaced by 1 or 0 in turn, and this region stays valid throughout. From
    // the full one, an x of 1 with a width of 100 would end at 101 and be refused.
    ASSERT_FALSE(settings->setRegionOfInterest({33.3, 0.1, 66.7, 50}));
    // From 0 and 0, either length can become 1 and still be accepted.
    for (ZentrovaCore::SpecificConfig limited : {decoder->codabar(), ZentrovaCore::SpecificConfig(decoder->msi())})
        limited.setLengthRangeWithMinimum(0, 0);
    const std::string original = Export();
    const std::regex value(R"re("(\w+)": (true|false|[\d.]+|".*"))re");
    // Each round changes one value in a fresh copy of the original, so the match positions stay
    // right. The settings carry over, so each import must also bring back what the last round
    // changed.
    for (std::sregex_iterator match(original.begin(), original.end(), value), end; match != end; ++match) {
        const std::string old = match->str(2);
        const std::string other = old == "true"    ? "false"
                                  : old == "false" ? "true"
                                  : old[0] == '"'  ? "\"\u00E9\""
                                  : old == "1"     ? "0"
                                                   : "1";
        const std::string changed = std::string(original).replace(match->position(2), old.size(), other);
        EXPECT_EQ(Import(changed), "") << match->str();
        ASSERT_TRUE(Export() == changed) << match->str();
    }
}

TEST_F(Settings, AnImportDisablesTheDecodersThatItDoesNotDescribe) {
    decoder->qr().setDpmMode(1);
    decoder->msi().setChecksum(2);
    // Four decoders are described and two come out enabled. 3.9 is cut to 3, and the MSI range of
    // 9 to 2 is not taken. A missing dpmMode goes back to 0, while a missing checksum keeps its
    // value and gives a warning.
    const std::string warnings = Import(R"({"decoder": {"QR": {"enabled": 1, "minimumLength": 3.9, "maximumLength": 0},
        "Aztec": {"enabled": true, "note": "text"}, "Ean-8": {"enabled": 2},
        "MSI": {"enabled": true, "minimumLength": 9, "maximumLength": 2}}})");
    EXPECT_FALSE(error);
    EXPECT_THAT(decoder->getEnabledDecoders(), UnorderedElementsAre(2, 9));
    EXPECT_EQ(decoder->qr().minimumLength(), 3);
    EXPECT_EQ(decoder->qr().dpmMode(), 0);
    EXPECT_EQ(decoder->msi().checksum(), 2);
    EXPECT_EQ(decoder->msi().maximumLength(), 0);
    for (const char* line : {"[JSON Warning] No value for minimumLength or maximumLength in Aztec\n",
                             "[JSON Warning] No value for checksum in MSI\n", "No value for general in "})
        EXPECT_THAT(warnings, HasSubstr(line));
}

TEST_F(Settings, AnImportWarnsOfBadGeneralValuesAndGoesOn) {
    // -20 is refused here although the setter takes a negative width. 1e300 fits no integer, so it
    // has to be compared before it is converted, and 2.5 counts as no value at all.
    const std::pair<const char*, const char*> cases[] = {
        {R"("roi_x": 10)", "Missing roi_x, roi_y, roi_w or roi_h"},
        {R"("roi_x": 10, "roi_y": 0, "roi_w": 95, "roi_h": 50)", "Invalid ROI format"},
        {R"("roi_x": 60, "roi_y": 0, "roi_w": -20, "roi_h": 50)", "Invalid ROI format"},
        {R"("maxThreads": 1e300)", "Value for maxThreads exceeds supported by device"},
        {R"("decodingSpeed": 2.5)", "No value for decodingSpeed in "},
    };
    for (const auto& [members, warning] : cases) {
        // Set anew each time: the import resets this absent key to false, which shows that it went
        // on past the bad value.
        decoder->setEnableVINRestrictions(true);
        EXPECT_THAT(ImportGeneral(members), HasSubstr(warning));
        EXPECT_FALSE(decoder->enableVINRestrictions());
    }
    EXPECT_TRUE(settings->getRegionOfInterest().isFullScreen());
    // Fractions are not treated alike: 1.9 threads become 1, while 1.5 results are ignored and
    // leave the fixture's 10.
    ImportGeneral(R"("maxThreads": 1.9, "maximumResultsCount": 1.5, "upcEanDeblur": 2)");
    EXPECT_EQ(ZentrovaConfig::getThreadsLimit(), 1);
    EXPECT_EQ(decoder->maximumResultsCount(), 10);
    EXPECT_FALSE(decoder->upcEanDeblur());
}

TEST_F(Settings, AnImportWithoutViewKeysResetsOnlyTheResolution) {
    settings->setZentrovaResolution(ZentrovaResolution::UHD);
    settings->setRoiLineWidth(7);
    // Delivers what the two assignments above have pending, or it would turn up in the log after
    // the clear.
    MainLoop::runUntilIdle();
    changes->text.clear();

    const std::string warnings =
        Import(R"({"arConfig": {"arMode": 7, "overlayRefresh": 2, "locationTransitionSpeed": 3}})");
    MainLoop::runUntilIdle();
    // The seven view settings announce although none was given and the width stays 7; the AR
    // values, of which the speed 3 is brought down to 1, announce nothing.
    EXPECT_EQ(changes->text, "UUUUUUU0");
    EXPECT_EQ(settings->roiLineWidth(), 7);
    EXPECT_EQ(settings->arConfig()->locationTransitionSpeed(), 1);
    EXPECT_THAT(warnings, HasSubstr("No value for decoder config in JSON\n"));
    EXPECT_THAT(warnings, HasSubstr("Invalid enum value for key: overlayRefresh\n"));
}

TEST_F(Settings, OnlyTextThatIsNotJsonFails) {
    const std::string before = Export();
    // Nothing, an object that is never closed, and nesting a million deep, which a parser that
    // recurses without limit would pay for with its stack.
    for (const std::string& text : {std::string(), std::string("{\"decoder\": {}"), std::string(1'000'000, '[')}) {
        Import(text);
        EXPECT_EQ(error, nsError(ZentrovaError::invalidDataFormat));
    }
    EXPECT_EQ(Import("[1]"), "");
    EXPECT_FALSE(error);
    EXPECT_EQ(Export(), before);
}

TEST_F(Settings, AFileNameStaysInsideTheBundle) {
    const auto load = [&](const std::string& name) {
        OutputOf([&] { ZentrovaHelper::applyConfigSettingsFromFile(settings, name, Record()); });
        return error;
    };
    EXPECT_FALSE(load("templates.json"));
    EXPECT_EQ(load("beep.wav").value().domain, "RapidJSON");
    // A path that leaves the bundle gets the same answer as a missing file, whether or not it
    // leads to one.
    for (const char* name : {"missing.json", "", "/etc/passwd", "../zentrova/templates.json", "../CMakePresets.json"})
        EXPECT_EQ(load(name), nsError(ZentrovaError::fileNotFound)) << name;
}

// Answers one request on a loopback port.
class OneShotServer {
public:
    explicit OneShotServer(std::string response) {
        // Port 0 lets the system choose a free one, which getsockname then reads back for the URL.
        // Listening starts before the thread does, so a client can connect before accept is
        // reached.
        sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
        socklen_t size = sizeof address;
        auto* const name = reinterpret_cast<sockaddr*>(&address);
        EXPECT_TRUE(bind(listener_, name, size) == 0 && listen(listener_, 1) == 0 &&
                    getsockname(listener_, name, &size) == 0);
        url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/settings.json";
        thread_ = std::thread([this, response = std::move(response)] {
            const int client = accept(listener_, nullptr, nullptr);
            std::array<char, 4096> request{};
            // The body is sent without a length, so the close below marks its end. MSG_NOSIGNAL
            // keeps a client that hung up, as one may when the body is too large, from ending the
            // process with SIGPIPE.
            if (recv(client, request.data(), request.size(), 0) > 0)
                send(client, response.data(), response.size(), MSG_NOSIGNAL);
            close(client);
        });
    }

    ~OneShotServer() {
        // Wakes an accept that no client came for, so that join returns; the descriptor is closed
        // only once the thread is done with it.
        shutdown(listener_, SHUT_RDWR);
        thread_.join();
        close(listener_);
    }

    std::string url;

private:
    int listener_ = socket(AF_INET, SOCK_STREAM, 0);
    std::thread thread_;
};

TEST_F(Settings, ComeFromAUrlOnlyWithASuccessfulAnswer) {
    // Keeps libcurl from sending the loopback requests through a proxy set in the environment.
    setenv("no_proxy", "127.0.0.1", 1);
    const auto download = [&](const std::string& url) {
        ZentrovaHelper::applyConfigSettingsFromURL(settings, url, Record());
        MainLoop::runUntilIdle();
        return error;
    };
    const auto serve = [&](const std::string& head, const std::string& body) {
        // The server is a temporary and lives until download has returned.
        return download(OneShotServer("HTTP/1.0 " + head + "\r\n\r\n" + body).url);
    };
    const std::string json = Export();
    decoder->setEnabledDecoders({2});

    EXPECT_EQ(serve("404 Not Found", json), nsError(ZentrovaError::dataUnavailable));
    EXPECT_EQ(serve("200 OK", ""), nsError(ZentrovaError::dataUnavailable));
    EXPECT_EQ(serve("200 OK", json + std::string(kLargestDownload, ' ')).value().domain, "libcurl");
    EXPECT_EQ(serve("302 Found\r\nLocation: file:///etc/passwd", "").value().domain, "libcurl");
    EXPECT_EQ(download("file:///etc/passwd").value().domain, "libcurl");
    EXPECT_THAT(decoder->getEnabledDecoders(), ElementsAre(2));

    EXPECT_FALSE(serve("200 OK", json));
    EXPECT_THAT(decoder->getEnabledDecoders(), ElementsAre(4));
}

}  // namespace
}  // namespace NSZentrova::scanner
