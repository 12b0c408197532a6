// Identity documents and free text, which are sought in the whole scan area by recognizers of their own.
#pragma once

#include "engine/reader.h"

namespace NSZentrova {

Family IdDocumentFamily();
// Its reader throws std::runtime_error when the decoder may not or cannot run.
Family FreeTextFamily();

// Makes the OCR engines for identity documents now, rather than with the first frame that needs them, and loads the
// detector models too, or starts loading them on a thread of their own. A frame that needs them meanwhile waits.
void PrepareIdDocuments(bool modelsInBackground);

}  // namespace NSZentrova
