#!/usr/bin/python3
"""Writes resources/templates.json, the scanner library's built-in settings.

Every template names every key, so that applying one leaves nothing over from earlier settings and prints no warning.
"""
import json
from pathlib import Path

MATRIX = ["Aztec", "Aztec Compact", "QR", "QR Micro", "Datamatrix", "PDF 417", "PDF 417 Micro", "MaxiCode"]
RETAIL = ["Upc-A", "Upc-E", "Ean-13", "Ean-8"]
DATABAR = ["Databar 14", "Databar Limited", "Databar Expanded"]
INDUSTRIAL = ["Code 128", "Code 93", "Code 39", "Codabar", "Code 11", "MSI", "Code 25", "Interleaved 2 of 5", "ITF 14",
              "IATA 25", "Matrix 25", "Datalogic 25", "COOP 25", "Telepen"]
POSTAL = ["Postal IMB", "Postnet", "Planet", "Australian Post", "Royal Mail", "KIX", "Japanese Post"]
OTHERS = ["Upc-E1", "Code 32", "Dotcode", "ID Document", "OCR Text"]
LINEAR = RETAIL + DATABAR + INDUSTRIAL + ["Upc-E1", "Code 32"]

# Where many symbols are expected among clutter, symbologies that clutter can imitate stay off.
ROBUST = MATRIX + RETAIL + DATABAR + ["Code 128", "Code 93", "Code 39", "Codabar", "Interleaved 2 of 5", "ITF 14"]

# Without a check character, a part of a symbol can read as a whole one; a minimum length makes that unlikely.
UNCHECKED = ["Codabar", "Code 11", "MSI", "Code 25", "Interleaved 2 of 5", "IATA 25", "Matrix 25", "Datalogic 25",
             "COOP 25"]
DECODER_OPTIONS = {
    "QR": {"dpmMode": 0, "multiPartMerge": False},
    "QR Micro": {"dpmMode": 0},
    "Datamatrix": {"dpmMode": 0},
    "Code 39": {"checksum": 0},
    "Code 11": {"checksum": 1},
    "MSI": {"checksum": 1},
    "ID Document": {"masterChecksum": 0},
}

RED, TRANSLUCENT_RED, GREEN, BLACK, WHITE = 0xFFCC0119, 0x7FCC0119, 0xFF4FC677, 0xFF000000, 0xFFFFFFFF
GENERAL = {
    "maxThreads": 2, "decodingSpeed": 1, "roi_x": 0, "roi_y": 0, "roi_w": 100, "roi_h": 100, "duplicatesDelayMs": 0,
    "maximumResultsCount": 1, "formattingType": 0, "encodingCharacterSet": "", "enableMisshaped1D": False,
    "upcEanDeblur": False, "enableVINRestrictions": False, "thresholdBetweenDuplicatesScans": 5,
    "showDuplicatesLocations": True, "enableComposite": 0,
}
VIEW = {
    "locationLineWidth": 2, "roiLineWidth": 2, "closeSessionOnResultEnabled": True, "imageResultEnabled": False,
    "locationInImageResultEnabled": False, "locationInPreviewEnabled": True, "pinchToZoomEnabled": True,
    "beepOnSuccessEnabled": True, "vibrateOnSuccessEnabled": False, "regionOfInterestVisible": False,
    "locationLineColor": RED, "roiLineColor": TRANSLUCENT_RED, "scanningIndicatorColor": TRANSLUCENT_RED,
    "scanningIndicatorWidth": 2, "scanningIndicatorAnimation": 0, "scanningIndicatorAlwaysVisible": False,
    "zentrovaResolution": 0,
}
AR = {
    "arMode": 0, "resultDisappearanceDelayMs": 800, "locationTransitionSpeed": 0.3, "overlayRefresh": 0,
    "selectedLocationColor": GREEN, "nonSelectedLocationColor": RED, "selectedLocationLineWidth": 2,
    "nonSelectedLocationLineWidth": 2, "locationType": 2, "doubleTapToFreezeEnabled": True,
    "imageResultEnabled": False, "barcodeThumbnailOnResult": False, "resultLimit": 0,
    "continueScanningOnLimit": False, "emitResultsAtSessionEndOnly": False, "headerHeight": 19, "headerShowMode": 2,
    "headerMaxTextHeight": 20, "headerMinTextHeight": 7, "headerTextColorSelected": BLACK,
    "headerTextColorNonSelected": WHITE, "headerHorizontalTextMargin": 5, "headerVerticalTextMargin": 3,
    "headerTextFormat": "[barcode_text]",
}
FULL_HD = {"zentrovaResolution": 1}


def template(enabled, general=(), view=(), ar=(), region=None, dpm=False):
    decoders = {}
    for key in MATRIX + RETAIL + DATABAR + INDUSTRIAL + POSTAL + OTHERS:
        decoders[key] = {"enabled": key in enabled, "minimumLength": 5 if key in UNCHECKED else 0, "maximumLength": 0,
                         **DECODER_OPTIONS.get(key, {})}
        if dpm and "dpmMode" in decoders[key]:
            decoders[key]["dpmMode"] = 1
    decoders["general"] = GENERAL | dict(general) | dict(zip(["roi_x", "roi_y", "roi_w", "roi_h"], region or ()))
    return {"decoder": decoders, **VIEW, "regionOfInterestVisible": bool(region), **dict(view),
            "arConfig": AR | dict(ar)}


TEMPLATES = {
    "all": template(MATRIX + LINEAR),
    "pdf_optimized": template(["PDF 417", "PDF 417 Micro"], {"decodingSpeed": 2, "formattingType": 1}, FULL_HD),
    "qr": template(["QR", "QR Micro"]),
    "retail_1d": template(RETAIL + DATABAR, {"upcEanDeblur": True, "enableMisshaped1D": True}),
    "industrial_1d": template(INDUSTRIAL, {"decodingSpeed": 2}, FULL_HD),
    "all_2d": template(MATRIX),
    "dpm": template(["Datamatrix", "QR", "QR Micro"], {"decodingSpeed": 2}, FULL_HD, region=(30, 20, 40, 60), dpm=True),
    "vin": template(["Code 39", "Code 128", "Datamatrix", "QR"], {"decodingSpeed": 2, "enableVINRestrictions": True},
                    FULL_HD, region=(0, 25, 100, 50)),
    "dotcode": template(["Dotcode"], {"decodingSpeed": 2}, FULL_HD, region=(25, 25, 50, 50)),
    "all_1d": template(LINEAR),
    "mrz": template(["ID Document"], {"decodingSpeed": 2}, FULL_HD),
    "gallery_scan": template(ROBUST, {"decodingSpeed": 3, "maximumResultsCount": 200, "upcEanDeblur": True},
                             {"imageResultEnabled": True, "locationInImageResultEnabled": True}),
    "composite": template(RETAIL + DATABAR + ["Code 128", "PDF 417", "PDF 417 Micro"],
                          {"decodingSpeed": 2, "enableComposite": 1}, FULL_HD),
    "postal_codes": template(POSTAL, {"decodingSpeed": 2}, FULL_HD),
    "ar": template(ROBUST, {"decodingSpeed": 2, "maximumResultsCount": 200},
                   {**FULL_HD, "closeSessionOnResultEnabled": False}, {"arMode": 2, "locationType": 1}),
}


def layout(value, indent=""):
    """JSON with one member per line, except that each decoder has a single line."""
    if not isinstance(value, dict) or "enabled" in value:
        return json.dumps(value)
    members = (f"{indent}  {json.dumps(key)}: {layout(member, indent + '  ')}" for key, member in value.items())
    return "{\n" + ",\n".join(members) + f"\n{indent}}}"


if __name__ == "__main__":
    (Path(__file__).parent.parent / "resources/templates.json").write_text(layout(TEMPLATES) + "\n")
