// What the two sample applications share.
#pragma once

#include <zentrova/zentrova.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum ExitStatus : int { kSomethingRead = 0, kNothingRead = 1, kBadInput = 2 };

inline constexpr std::string_view kExitStatusHelp =
    "Exit status: 0 something was read, 1 nothing was, 2 bad argument or unreadable file.";

/// None when the program should go on; otherwise the help, the version or a complaint has been printed.
inline std::optional<ExitStatus> ParseArguments(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? kSomethingRead : kBadInput;
    }
}

/// Runs the body of a program, turning an exception into a complaint.
template <class Body>
ExitStatus ReportingErrors(std::string_view program, Body body) {
    try {
        return body();
    } catch (const std::exception& error) {
        std::cerr << program << ": " << error.what() << '\n';
        return kBadInput;
    }
}

inline std::string Hex(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : bytes) hex += {kDigits[byte / 16], kDigits[byte % 16]};
    return hex;
}

/// "Type: text" on one line. Control characters are escaped, so that a payload cannot steer the terminal.
inline std::string Describe(const ZentrovaCore::ZVDecoderResult& result) {
    constexpr std::uint8_t kDelete = 0x7F;
    constexpr std::uint8_t kLatin1Lead = 0xC2;  // in UTF-8, the upper control characters are C2 80 to C2 9F
    constexpr std::uint8_t kLastUpperControl = 0x9F;

    const std::string text = result.textualData().value_or("0x" + Hex(result.binaryData()));
    std::string line = result.barcodeTypeName() + ": ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool upperControl = static_cast<std::uint8_t>(text[i]) == kLatin1Lead &&
                                  static_cast<std::uint8_t>(text[i + 1]) <= kLastUpperControl;
        const auto byte = static_cast<std::uint8_t>(text[upperControl ? ++i : i]);
        line += upperControl || byte < ' ' || byte == kDelete ? "\\x" + Hex({&byte, 1}) : std::string(1, text[i]);
    }
    return line;
}
