// Reads South African driving licences, once their public keys have been set (decryption.h).
#pragma once

#include "model/result.h"
#include "parsers/output.h"

namespace NSZentrova {

class ParserSADL {
public:
    // Takes PDF417 symbols only. Replaces extras that are already there.
    static ParseStatus Parse(BaseResult& result);
};

}  // namespace NSZentrova
