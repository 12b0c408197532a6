// The cells of the conformance sweep: symbols that a standard encoder makes, each with what reading it must give.
//
// A row is one symbology under one option ("QR ECI", "Aztec short"); its cells vary the content and the pose. Every
// cell is scanned at each decoding speed, and its outcome at a speed is read, missed or wrong.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/render.h"

namespace NSZentrova::conformance {

// One symbol that a cell expects among the results.
struct Expected {
    std::vector<int> barcodeTypes;    // any of these, as the public interface numbers them
    std::optional<std::string> text;  // UTF-8; none for a payload of raw bytes, whose text no character set fixes
    std::string bytes;                // the payload as the symbol carries it, before any character set is applied
};

// A second symbol beside the first, this many modules to its right, on the same baseline.
struct Neighbour {
    std::string content;
    float gapModules = 0;
};

struct Cell {
    std::string row;
    std::string name;  // with the row, what reproduces the cell: zint's options and the pose
    int symbology = 0;
    std::vector<int> decoders;  // decoder types to enable
    bool composite = false;     // joins the two halves of a GS1 composite
    std::string content;        // handed to zint
    RenderOptions options;
    // Modules of light margin on each side, where the frame ends, when the cell tests the smallest quiet zone; none
    // for a wide margin.
    std::optional<float> quietZone;
    std::optional<Neighbour> neighbour;
    std::optional<Modules> modules;  // drawn instead of what zint makes of the content, as when modules are changed
    std::vector<Expected> expected;
    bool ci = false;         // belongs to the fixed subset that the tests run
    std::string knownWrong;  // the rows marked and the fault that makes today's decoders misread it, when they do
};

// Every cell of the full sweep, in a fixed order.
std::vector<Cell> AllCells();

}  // namespace NSZentrova::conformance
