// The JSON form of the settings: {"decoder": {<decoder key>: {...}, "general": {...}}, <view keys>, "arConfig": {...}}.
// What export and import treat alike is listed here once.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scanner/names.h"

namespace NSZentrova::scanner {

/// Indexed by decoder type.
inline constexpr std::array<std::string_view, 41> kDecoderKeys{"Aztec",
                                                               "Aztec Compact",
                                                               "QR",
                                                               "QR Micro",
                                                               "Code 128",
                                                               "Code 93",
                                                               "Code 39",
                                                               "Codabar",
                                                               "Code 11",
                                                               "MSI",
                                                               "Upc-A",
                                                               "Upc-E",
                                                               "Upc-E1",
                                                               "Ean-13",
                                                               "Ean-8",
                                                               "PDF 417",
                                                               "PDF 417 Micro",
                                                               "Datamatrix",
                                                               "Code 25",
                                                               "Interleaved 2 of 5",
                                                               "ITF 14",
                                                               "IATA 25",
                                                               "Matrix 25",
                                                               "Datalogic 25",
                                                               "COOP 25",
                                                               "Code 32",
                                                               "Telepen",
                                                               "Dotcode",
                                                               "ID Document",
                                                               "Databar 14",
                                                               "Databar Limited",
                                                               "Databar Expanded",
                                                               "Postal IMB",
                                                               "Postnet",
                                                               "Planet",
                                                               "Australian Post",
                                                               "Royal Mail",
                                                               "KIX",
                                                               "Japanese Post",
                                                               "MaxiCode",
                                                               "OCR Text"};

/// The x, y, width and height of the region of interest.
inline constexpr std::array<std::string_view, 4> kRegionKeys{"roi_x", "roi_y", "roi_w", "roi_h"};

/// Calls visit(key, value, setter) for each top-level key but "zentrovaResolution".
template <class Visitor>
void VisitViewKeys(const ZentrovaConfig& settings, Visitor visit) {
    using Settings = ZentrovaConfig;
    // The key, getter and setter of a line must belong to the same setting. The getter's return
    // type matters on both sides: it selects the Write overload in the export and the Convert
    // branch in the import. The order of the lines is the order of the keys in the exported text
    // and of the setter calls in the import.
    visit("locationLineWidth", settings.locationLineWidth(), &Settings::setLocationLineWidth);
    visit("roiLineWidth", settings.roiLineWidth(), &Settings::setRoiLineWidth);
    // Each getter runs just before its own visit. During an import the setters of the lines above
    // have already changed the same object, so a setter that touched another setting would be seen
    // by the lines below it.
    visit("closeSessionOnResultEnabled", settings.closeSessionOnResultEnabled(),
          &Settings::setCloseSessionOnResultEnabled);
    // The AR settings use this key too. The two do not clash, because those are read and written
    // inside the nested "arConfig" object.
    visit("imageResultEnabled", settings.imageResultEnabled(), &Settings::setImageResultEnabled);
    visit("locationInImageResultEnabled", settings.locationInImageResultEnabled(),
          &Settings::setLocationInImageResultEnabled);
    // Where a getter returns bool, the import takes the integer part of the number and compares it
    // with 1. So true, 1 and 1.9 switch the setting on, while 0 and 2 switch it off.
    visit("locationInPreviewEnabled", settings.locationInPreviewEnabled(), &Settings::setLocationInPreviewEnabled);
    visit("pinchToZoomEnabled", settings.pinchToZoomEnabled(), &Settings::setPinchToZoomEnabled);
    visit("beepOnSuccessEnabled", settings.beepOnSuccessEnabled(), &Settings::setBeepOnSuccessEnabled);
    visit("vibrateOnSuccessEnabled", settings.vibrateOnSuccessEnabled(), &Settings::setVibrateOnSuccessEnabled);
    visit("regionOfInterestVisible", settings.regionOfInterestVisible(), &Settings::setRegionOfInterestVisible);
    // Where a getter returns a Color, the export writes the number from argbInt and the import
    // reads it back with ColorOfArgb. The file therefore holds a plain decimal number and not a
    // hexadecimal string.
    visit("locationLineColor", settings.locationLineColor(), &Settings::setLocationLineColor);
    visit("roiLineColor", settings.roiLineColor(), &Settings::setRoiLineColor);
    visit("scanningIndicatorColor", settings.scanningIndicatorColor(), &Settings::setScanningIndicatorColor);
    visit("scanningIndicatorWidth", settings.scanningIndicatorWidth(), &Settings::setScanningIndicatorWidth);
    // Where a getter returns an enum, the file holds its number, so renumbering the enumerators
    // would change the meaning of files already saved.
    visit("scanningIndicatorAnimation", settings.scanningIndicatorAnimation(),
          &Settings::setScanningIndicatorAnimation);
    // The import reads "zentrovaResolution" by itself, because it replaces an unknown number with
    // HD instead of keeping the current value.
    visit("scanningIndicatorAlwaysVisible", settings.scanningIndicatorAlwaysVisible(),
          &Settings::setScanningIndicatorAlwaysVisible);
}

/// The same for each key of "arConfig" but "arMode".
template <class Visitor>
void VisitARKeys(const ZentrovaARConfig& settings, Visitor visit) {
    using Settings = ZentrovaARConfig;
    // The rules for the view keys hold here too: matching key, getter and setter, and a type that
    // decides the conversion. "arMode" is handled outside, because the import leaves it alone
    // without a warning when it is absent or invalid, whereas the keys here warn.
    visit("resultDisappearanceDelayMs", settings.resultDisappearanceDelayMs(),
          &Settings::setResultDisappearanceDelayMs);
    visit("locationTransitionSpeed", settings.locationTransitionSpeed(), &Settings::setLocationTransitionSpeed);
    visit("overlayRefresh", settings.overlayRefresh(), &Settings::setOverlayRefresh);
    visit("selectedLocationColor", settings.selectedLocationColor(), &Settings::setSelectedLocationColor);
    visit("nonSelectedLocationColor", settings.nonSelectedLocationColor(), &Settings::setNonSelectedLocationColor);
    visit("selectedLocationLineWidth", settings.selectedLocationLineWidth(), &Settings::setSelectedLocationLineWidth);
    visit("nonSelectedLocationLineWidth", settings.nonSelectedLocationLineWidth(),
          &Settings::setNonSelectedLocationLineWidth);
    visit("locationType", settings.locationType(), &Settings::setLocationType);
    visit("doubleTapToFreezeEnabled", settings.doubleTapToFreezeEnabled(), &Settings::setDoubleTapToFreezeEnabled);
    visit("imageResultEnabled", settings.imageResultEnabled(), &Settings::setImageResultEnabled);
    visit("barcodeThumbnailOnResult", settings.barcodeThumbnailOnResult(), &Settings::setBarcodeThumbnailOnResult);
    // Where a getter returns int, the import cuts off a fraction and clamps to the range of the
    // type: 3.7 becomes 3 and 1e12 becomes 2147483647.
    visit("resultLimit", settings.resultLimit(), &Settings::setResultLimit);
    visit("continueScanningOnLimit", settings.continueScanningOnLimit(), &Settings::setContinueScanningOnLimit);
    visit("emitResultsAtSessionEndOnly", settings.emitResultsAtSessionEndOnly(),
          &Settings::setEmitResultsAtSessionEndOnly);
    visit("headerHeight", settings.headerHeight(), &Settings::setHeaderHeight);
    visit("headerShowMode", settings.headerShowMode(), &Settings::setHeaderShowMode);
    visit("headerMaxTextHeight", settings.headerMaxTextHeight(), &Settings::setHeaderMaxTextHeight);
    visit("headerMinTextHeight", settings.headerMinTextHeight(), &Settings::setHeaderMinTextHeight);
    visit("headerTextColorSelected", settings.headerTextColorSelected(), &Settings::setHeaderTextColorSelected);
    visit("headerTextColorNonSelected", settings.headerTextColorNonSelected(),
          &Settings::setHeaderTextColorNonSelected);
    visit("headerHorizontalTextMargin", settings.headerHorizontalTextMargin(),
          &Settings::setHeaderHorizontalTextMargin);
    visit("headerVerticalTextMargin", settings.headerVerticalTextMargin(), &Settings::setHeaderVerticalTextMargin);
    // Where a getter returns std::string, an empty string in the file is a value like any other
    // and replaces the current one. A number in its place is refused with a warning.
    visit("headerTextFormat", settings.headerTextFormat(), &Settings::setHeaderTextFormat);
}

/// Calls visit(key, decoder, value, setter) for each setting in the format that is peculiar to this decoder type.
template <class Visitor>
void VisitDecoderOptions(Config& config, int decoderType, Visitor visit) {
    using namespace ZentrovaCore;
    // The lambda is instantiated for every option below, whatever the decoder type, so a visitor
    // must compile for each type of value. The decoder is handed on as a copy on which the import
    // calls the setter without storing it back, so the code relies on the copy sharing its state
    // with the configuration.
    const auto option = [&](std::string_view key, auto decoder, auto getter, auto setter) {
        // The filter that makes the function cheap to call for any type: a decoder without options
        // of its own gets no visit at all, while the QR decoder gets two, "dpmMode" and then
        // "multiPartMerge".
        if (decoder.decoderType() == decoderType) visit(key, decoder, (decoder.*getter)(), setter);
    };
    // A braced list in a range-for needs elements of one type, so the QR configuration is
    // converted to DpmConfig explicitly. That base view is enough for the two members used here.
    for (const DpmConfig& decoder : {DpmConfig(config.qr()), config.qrMicro(), config.datamatrix()})
        option("dpmMode", decoder, &DpmConfig::dpmMode, &DpmConfig::setDpmMode);
    // The import compares with this exact key to decide that an absent value is kept and not
    // reset. Renaming it here alone would lose that protection.
    for (const ChecksumConfig& decoder : {config.code39(), config.code11(), config.msi()})
        option("checksum", decoder, &ChecksumConfig::checksum, &ChecksumConfig::setChecksum);
    option("multiPartMerge", config.qr(), &QRConfig::multiPartMerge, &QRConfig::setMultiPartMerge);
    // The key differs from "checksum", so an import that lacks it does reset this option.
    option("masterChecksum", config.idDocument(), &IDDocumentConfig::masterChecksum,
           &IDDocumentConfig::setMasterChecksum);
}

/// Alpha, red, green and blue as the bytes of one number, highest first.
inline std::int64_t argbInt(const Color& color) {
    // 64 bits are needed because an opaque colour exceeds a signed 32-bit number. Opaque red, with
    // alpha and red at 1, goes 255, 65535, 16776960 and ends as 4294901760.
    std::int64_t packed = 0;
    for (const double component : {color.alpha, color.red, color.green, color.blue})
        packed = packed * 256 + static_cast<int>(std::min(1.0, std::max(0.0, component)) * 255);
    return packed;
}

inline Color ColorOfArgb(std::int64_t packed) {
    // The cast keeps the lowest byte after the shift and discards everything above it. A negative
    // number works as well, since the shift carries the sign: -65536 gives alpha and red 255,
    // green and blue 0, the same opaque red as 4294901760.
    const auto component = [packed](int shift) { return static_cast<std::uint8_t>(packed >> shift) / 255.0; };
    // The braces list red, green, blue and then alpha, whereas the packed number has alpha on top;
    // hence the shift of 24 comes last.
    return {component(16), component(8), component(0), component(24)};
}

}  // namespace NSZentrova::scanner
