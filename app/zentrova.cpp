// zentrova: reads barcodes and documents in image files.
#include <rapidjson/memorystream.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <zentrova/zentrova.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <iostream>

#include "common.h"
#include "scan_settings.h"

namespace {

using ZentrovaCore::Bitmap;
using ZentrovaCore::ColorFormat;
using ZentrovaCore::Config;
using ZentrovaCore::iZentrova;
using ZentrovaCore::ZVDecoderResult;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Only a starting value: MakeConfig sets it before the assignments of --set, so
// maximumResultsCount can replace it.
constexpr int kMaximumResults = 200;

// The initial values apply when an option is absent. Giving --types replaces the default list
// instead of adding to it.
struct Options {
    std::vector<std::string> types = DefaultDecoderNames();
    int speed = 1;
    std::vector<std::string> settings;
    bool json = false;
    std::vector<std::string> files;
};

struct Report {
    std::string file;
    double milliseconds = 0;
    ZentrovaCore::Results results;
};

// The time covers the decoding alone, not the reading of the file. The library gets a bare pointer
// to the pixels, so the image has to stay alive during the call, which Scan sees to.
Report Decode(const Config& config, const std::string& file, const Bitmap& image) {
    // Any format other than grey is handed over as BGRA.
    const auto format = image.format() == Bitmap::Format::kGrey ? ColorFormat::kGrey : ColorFormat::kBgra;
    const auto start = std::chrono::steady_clock::now();
    auto results = iZentrova::decodeImageInMemory(config, image.pixels().data(), image.width(), image.height(), format);
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    return {file, elapsed.count(), std::move(results)};
}

// A file name can be any bytes, but JSON has to be UTF-8.
std::string WithInvalidBytesReplaced(std::string_view bytes) {
    // Each round takes one whole character or, if the bytes there form none, a single byte.
    // Skipping just one byte lets the next round pick up again: "a", the byte FF and "b" become
    // "a", U+FFFD and "b".
    std::string text;
    while (!bytes.empty()) {
        rapidjson::MemoryStream stream(bytes.data(), bytes.size());
        unsigned codePoint = 0;
        const bool valid = rapidjson::UTF8<>::Decode(stream, &codePoint);
        text += valid ? bytes.substr(0, stream.Tell()) : "\uFFFD";
        bytes.remove_prefix(valid ? stream.Tell() : 1);
    }
    return text;
}

// Lengths are passed explicitly, so null characters inside a text survive. The writer does not
// check the encoding by default, which is why the file name is repaired before it comes here.
void WriteMember(JsonWriter& json, const std::string& key, const std::string& text) {
    json.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
    json.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// The calls must follow the nesting of the JSON, with each Start matched by its End. A result
// without textual data gets an empty "text", and "hex" still carries its bytes.
void WriteResult(JsonWriter& json, const ZVDecoderResult& result) {
    json.StartObject();
    json.Key("barcodeType");
    json.Int(result.barcodeType());
    WriteMember(json, "barcodeTypeName", result.barcodeTypeName());
    WriteMember(json, "text", result.textualData().value_or(""));
    WriteMember(json, "hex", Hex(result.binaryData()));
    json.Key("corners");
    json.StartArray();
    for (const ZentrovaCore::Point corner : result.getLocationPoints()) {
        json.StartArray();
        // Corners are rounded to whole pixels, halves away from zero, so 10.5 becomes 11.
        json.Int64(std::llround(corner.x));
        json.Int64(std::llround(corner.y));
        json.EndArray();
    }
    json.EndArray();
    json.Key("extras");
    json.StartObject();
    for (const auto& [key, value] : result.extra()) WriteMember(json, key, value);
    json.EndObject();
    json.EndObject();
}

void PrintJson(const Report& report) {
    rapidjson::StringBuffer line;
    JsonWriter json(line);
    // The writer cuts off further digits rather than rounding: 1.2348 is written as 1.234.
    json.SetMaxDecimalPlaces(3);
    json.StartObject();
    WriteMember(json, "file", WithInvalidBytesReplaced(report.file));
    json.Key("ms");
    json.Double(report.milliseconds);
    json.Key("results");
    json.StartArray();
    // A file in which nothing was found still gets its line, with an empty list; PrintLines prints
    // nothing for it.
    for (const ZVDecoderResult& result : report.results) WriteResult(json, result);
    json.EndArray();
    json.EndObject();
    std::cout << line.GetString() << '\n';
}

void PrintLines(const Report& report) {
    for (const ZVDecoderResult& result : report.results) std::cout << report.file << ": " << Describe(result) << '\n';
}

// The order decides what wins. The general options come first and the assignments of --set follow
// in the order given, so decodingSpeed=3 overrides --speed, and a later assignment overrides an
// earlier one. The check on ocrText comes last because either side of it can be changed by those
// assignments.
std::shared_ptr<Config> MakeConfig(const Options& options) {
    auto config = Config::createConfig().config();
    config->setMaximumResultsCount(kMaximumResults);
    config->setDuplicatesDelayMs(0);  // the same symbol in two files is two results
    config->setDecodingSpeed(options.speed);
    EnableDecoders(*config, options.types);
    for (const std::string& setting : options.settings) ApplySetting(*config, setting);
    // The library would take it, and then read no file.
    if (config->ocrText().enabled() && config->getcustomOption("enable_ocr_functionality") != 1)
        throw std::invalid_argument("ocrText reads only with --set enable_ocr_functionality=1");
    return config;
}

// One Config serves all files. A file that cannot be read is reported and does not stop the ones
// after it.
ExitStatus Scan(const Options& options) {
    const auto config = MakeConfig(options);
    bool anyRead = false;
    bool anyUnreadable = false;
    for (const std::string& file : options.files) {
        const ZentrovaCore::BitmapFile reading = Bitmap::readFile(file);
        if (const std::string reason = reading.reason(); !reason.empty()) {
            std::cerr << "zentrova: '" << file << "' " << reason << '\n';
            anyUnreadable = true;
            // An image that was cut short is still decoded, as far as it goes. Any other problem
            // has to skip the file here, before the bitmap is dereferenced.
            if (reading.problem != Bitmap::FileProblem::kCutShort) continue;
        }
        const auto& image = reading.bitmap;
        const Report report = Decode(*config, file, *image);
        (options.json ? PrintJson : PrintLines)(report);
        // Flushing per file lets a reader on a pipe see each result as soon as it is there.
        std::cout.flush();
        anyRead |= !report.results.empty();
    }
    // An unreadable file outranks success: with two files read and one missing, the results are
    // printed and the status is still 2.
    if (anyUnreadable) return kBadInput;
    return anyRead ? kSomethingRead : kNothingRead;
}

// A word that is no command would otherwise be taken for a file, and the complaint would be of a missing command.
std::optional<ExitStatus> RefuseUnknownCommand(int argc, char** argv) {
    // Words that start with a dash, such as --help, and an empty command line are left to the
    // parser, which has its own answer to them.
    if (argc < 2 || argv[1][0] == '-' || std::string_view(argv[1]) == "scan") return std::nullopt;
    std::cerr << "zentrova: unknown command '" << argv[1] << "': the command is 'scan' (zentrova scan --help)\n";
    return kBadInput;
}

// The star is joined to the name without a space, so Wrapped cannot separate the two.
std::string ListOfDecoders() {
    const auto defaults = DefaultDecoderNames();
    std::string names;
    for (const std::string& name : AllDecoderNames())
        names += " " + name + (std::ranges::count(defaults, name) > 0 ? "*" : "");
    const std::string text = "Decoders (* is on by default):" + Wrapped(names);
    return text + "\n\n" + ListOfSettings() + "\n\n" + std::string(kExitStatusHelp);
}

// The parser keeps references to the members of options, which therefore has to live until parsing
// is over.
ExitStatus Run(int argc, char** argv) {
    Options options;
    CLI::App app("Reads barcodes and identity documents.", "zentrova");
    app.set_version_flag("--version", iZentrova::GetLibVersion());
    app.footer(ListOfDecoders());
    app.require_subcommand(1);
    if (const auto status = RefuseUnknownCommand(argc, argv)) return *status;

    CLI::App& scan = *app.add_subcommand("scan", "Decode image files");
    // Without allow_extra_args(false), an option that fills a vector would go on taking words, and
    // in "--types qr a.png" the file would count as a decoder. For the same reason --set takes one
    // assignment and is repeated for more.
    scan.add_option("--types", options.types, "Decoders to use, separated by commas")
        ->delimiter(',')
        ->allow_extra_args(false);
    scan.add_option("--speed", options.speed, "0 is fastest, 3 tries hardest")
        ->check(CLI::Range(0, 3))
        ->capture_default_str();
    // Set on the subcommand as well, because the error messages send the user to 'zentrova scan
    // --help'.
    scan.footer(ListOfDecoders());
    scan.add_option("--set", options.settings,
                    "A property (upcEanDeblur=1, datamatrix.dpmMode=1) or custom option, as listed below")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false);
    scan.add_flag("--json", options.json, "Print one line of JSON per file");
    scan.add_option("FILE", options.files, "Images to decode")->required();

    if (const auto status = ParseArguments(app, argc, argv)) return *status;
    return Scan(options);
}

}  // namespace

// The whole run is inside the guard, so an exception such as the one for an unknown setting is
// printed after the program's name and ends with status 2.
int main(int argc, char** argv) {
    return ReportingErrors("zentrova", [&] { return Run(argc, argv); });
}
