// Turns the payload of a symbol that was read into named fields.
#pragma once

#include "model/config.h"
#include "model/result.h"
#include "parsers/output.h"

namespace NSZentrova {

class Parser {
public:
    // Hands the result to the parser that `config.formatting` asks for, or to each in turn until one takes it.
    static ParseStatus Parse(const Config& config, BaseResult& result);
};

}  // namespace NSZentrova
