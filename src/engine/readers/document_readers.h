// Identity documents and free text, which are sought in the whole scan area by recognizers of their own.
#pragma once

#include "engine/reader.h"

namespace NSZentrova {

Family IdDocumentFamily();
// Its reader throws std::runtime_error when the decoder may not or cannot run.
Family FreeTextFamily();

// Loads the models and OCR engines for identity documents now, rather than with the first frame that needs them.
void PrepareIdDocuments();

}  // namespace NSZentrova
