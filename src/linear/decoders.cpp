/*
 * Turns a list of wanted symbologies into the decoders that read them. Each symbology is first
 * mapped to a representative of its group, and only the first member of a group in the list
 * creates a decoder, so no decoder runs twice over the same patterns.
 */
#include "linear/decoders.h"

#include <algorithm>

#include "linear/databar/databar14.h"
#include "linear/databar/databar_expanded.h"
#include "linear/databar/databar_limited.h"
#include "linear/postal/postal.h"
#include "linear/symbologies/codabar.h"
#include "linear/symbologies/code11.h"
#include "linear/symbologies/code128.h"
#include "linear/symbologies/code39.h"
#include "linear/symbologies/code93.h"
#include "linear/symbologies/msi.h"
#include "linear/symbologies/telepen.h"
#include "linear/symbologies/two_of_five.h"
#include "linear/upc_ean/upc_ean.h"

namespace NSZentrova::linear {
namespace {

using enum BarcodeType;

// The symbology that stands for all those of its decoder.
ZVSymbology Representative(ZVSymbology symbology) {
    // Each value returned for a group needs its own case in MakeDecoder, or the whole group would
    // go without a decoder.
    if (IsRetail(symbology)) return kEan13;
    if (IsPostal(symbology)) return kPostalIMB;
    if (symbology == kCode32) return kCode39;
    if (symbology == kITF14) return kInterleaved25;
    return symbology;
}

std::unique_ptr<OnedBase> MakeDecoder(const ScanContext& context, ZVSymbology symbology) {
    switch (symbology) {
        case kCode128: return std::make_unique<Code128>(context);
        case kCode93: return std::make_unique<Code93>(context);
        case kCode39: return std::make_unique<Code39>(context);
        case kCodabar: return std::make_unique<Codabar>(context);
        case kCode11: return std::make_unique<Code11>(context);
        case kMsi: return std::make_unique<Msi>(context);
        case kTelepen: return std::make_unique<Telepen>(context);
        case kEan13: return std::make_unique<UpcEan>(context);
        case kDatabar14: return std::make_unique<Databar14>(context);
        case kDatabarLimited: return std::make_unique<DatabarLimited>(context);
        case kDatabarExpanded: return std::make_unique<DatabarExpanded>(context);
        case kInterleaved25: return std::make_unique<Interleaved25>(context);
        case kPostalIMB: return std::make_unique<Postal>(context);
        // These share a class but not a decoder: each gets its own instance, told which symbology
        // to read.
        case kCode25:
        case kIATA25:
        case kMatrix25:
        case kDatalogic25:
        case kCOOP25: return std::make_unique<Code25>(context, symbology);
        // A symbology without a decoder here gives null, which MakeDecoders leaves out of its
        // result.
        default: return nullptr;
    }
}

}  // namespace

std::vector<std::unique_ptr<OnedBase>> MakeDecoders(const ScanContext& context,
                                                    std::span<const ZVSymbology> symbologies) {
    std::vector<std::unique_ptr<OnedBase>> decoders;
    for (auto symbology = symbologies.begin(); symbology != symbologies.end(); ++symbology) {
        const ZVSymbology representative = Representative(*symbology);
        // The search finds the first entry with this representative and compares positions, so
        // repeated entries are dropped too. For kITF14, kCode128, kInterleaved25 the third finds
        // the first and is skipped, leaving an Interleaved25 and then a Code128.
        if (std::ranges::find(symbologies, representative, Representative) != symbology) continue;
        if (auto decoder = MakeDecoder(context, representative)) decoders.push_back(std::move(decoder));
    }
    return decoders;
}

}  // namespace NSZentrova::linear
