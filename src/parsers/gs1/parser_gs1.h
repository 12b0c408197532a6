// Splits a GS1 element string into its fields. What the fields contain is not validated.
#pragma once

#include "model/result.h"
#include "parsers/output.h"

namespace NSZentrova {

class ParserGS1 {
public:
    // Takes only results that their decoder marked as GS1. Replaces extras that are already there.
    static ParseStatus Parse(BaseResult& result);
};

}  // namespace NSZentrova
