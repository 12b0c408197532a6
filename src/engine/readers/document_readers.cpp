/*
 * Connects the recognizers for identity documents and free text to the frame's stages. Both
 * readers act in the scan area stage alone, on a grey view of the whole input, and hand in what
 * they find in input coordinates.
 */
#include "engine/readers/document_readers.h"

#include "documents/free_text.h"
#include "documents/id_document.h"
#include "documents/mrz/line_recognition.h"

namespace NSZentrova {
namespace {

// The whole input, because a document that is found in the scan area may reach beyond it.
ZVImage GreyInput(const Frame& frame) {
    const ZVImage& input = frame.input;
    // No copy is made here, so the returned image is valid only as long as the caller's pixels.
    if (input.colorFormat != ZVColorFormat::kBGRA) return ZVImage::Borrow(input.pixels, input.width, input.height);
    ZVImage grey(input.width, input.height);
    ZVExpandImage(input, grey);
    return grey;
}

class IdDocumentReader final : public Reader {
public:
    void ReadScanArea(Frame& frame) override {
        // AddFromInput subtracts the scan area's origin: with the area starting at x = 100, a
        // corner found at x = 250 is stored as 150.
        if (auto result = OCR::DecodeOCRImage(frame.config, GreyInput(frame), frame.scanArea, frame.deadline()))
            frame.AddFromInput(*std::move(result));
    }
};

class FreeTextReader final : public Reader {
public:
    void ReadScanArea(Frame& frame) override {
        for (BaseResult& line :
             OCRText::DecodeOCRTextImage(frame.config, GreyInput(frame), frame.scanArea, frame.deadline()))
            frame.AddFromInput(std::move(line));
    }
};

template <class AreaReader>
Family WithoutRegions(DecoderType type) {
    // These flags keep this family from causing a region search.
    return {.types = {type},
            .makeReader = []() -> std::unique_ptr<Reader> { return std::make_unique<AreaReader>(); },
            .readsBarRegions = false,
            .readsMatrixRegions = false};
}

}  // namespace

Family IdDocumentFamily() { return WithoutRegions<IdDocumentReader>(DecoderType::kIDDocument); }
Family FreeTextFamily() { return WithoutRegions<FreeTextReader>(DecoderType::kOCRText); }

void PrepareIdDocuments(bool modelsInBackground) {
    ZVInitTesseract();
    if (modelsInBackground)
        ZVInitModelInBackground();
    else
        ZVInitModel();
}

}  // namespace NSZentrova
