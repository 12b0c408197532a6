#include "engine/reader.h"
#include "engine/readers/document_readers.h"
#include "engine/readers/dotcode_reader.h"
#include "engine/readers/linear_reader.h"
#include "engine/readers/matrix/matrix_reader.h"
#include "engine/readers/pdf417_reader.h"

namespace NSZentrova {

const std::vector<Family>& Families() {
    static const std::vector<Family> families{
        // Before all barcodes: an application that asks for these wants them most.
        IdDocumentFamily(),
        FreeTextFamily(),

        // Cheap and certain first, so that their symbols are not offered to the others.
        MatrixFamily(),

        // Bars.
        LinearFamily(),

        // Stacked rows.
        Pdf417Family(),

        // Whole-frame searches.
        DotcodeFamily(),
    };
    return families;
}

}  // namespace NSZentrova
