// Reads North American driving licences, identification cards and vehicle documents.
#pragma once

#include "model/result.h"
#include "parsers/output.h"

namespace NSZentrova {

class ParserAAMVA {
public:
    // Takes the payload of any symbology. Keeps extras that are already there.
    static ParseStatus Parse(BaseResult& result);
};

}  // namespace NSZentrova
