// The conformance sweep: every symbol that a standard encoder makes must give its exact text, or nothing.
//
//     conformance [--ci] [--threads N] [--only REGEX] [--floors FILE [--record]] [--misses]
//
// --ci sweeps the fixed subset. With --floors, the run fails when a row reads fewer cells at a speed than the file
// holds for it; --record writes the file from a whole run of the subset instead. Any wrong read fails the run, unless
// its cell is marked as a known fault. --misses lists the cells that were not read, with what was reported.
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "conformance/sweep.h"
#include "foundation/text.h"

namespace NSZentrova::conformance {
namespace {

// An empty only lets every cell through, and an empty floors means that no row is checked.
struct Arguments {
    bool ci = false;
    int threads = 3;
    std::string only;
    std::string floors;
    bool record = false;
    bool misses = false;
};

// Counts for one row, indexed by speed. At each speed the three add up to the number of the row's
// cells that were swept, since a cell has exactly one verdict there.
struct Tally {
    std::array<int, kSpeeds> read{}, missed{}, wrong{};
};

using Floors = std::map<std::string, std::array<int, kSpeeds>>;

// Gives nothing for an unknown flag, and also for a flag that lacks its value: with --threads as
// the last word, hasValue is false, so no branch takes it and it falls through to the refusal. The
// word after such a flag is its value whatever it looks like, so "--only --ci" searches for
// "--ci".
std::optional<Arguments> Parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const bool hasValue = i + 1 < argc;
        if (flag == "--ci") {
            arguments.ci = true;
        } else if (flag == "--record") {
            arguments.record = true;
        } else if (flag == "--misses") {
            arguments.misses = true;
        } else if (flag == "--threads" && hasValue) {
            // Zero or less becomes 1, because Sweep starts exactly this many workers. With none,
            // no cell would be scanned and each outcome would keep its default of missed.
            arguments.threads = std::max(1, std::stoi(argv[++i]));
        } else if (flag == "--only" && hasValue) {
            arguments.only = argv[++i];
        } else if (flag == "--floors" && hasValue) {
            arguments.floors = argv[++i];
        } else {
            return std::nullopt;
        }
    }
    // The floors hold every row of the subset, so only a whole run of the subset may write them.
    if (arguments.record && (arguments.floors.empty() || !arguments.ci || !arguments.only.empty())) return std::nullopt;
    return arguments;
}

// The expression may match anywhere in the row, a space and the name; ^ and $ tie it to the ends.
// The cells keep the order of AllCells.
std::vector<Cell> Selected(const Arguments& arguments) {
    std::vector<Cell> cells;
    const std::regex only(arguments.only.empty() ? std::string(".*") : arguments.only);
    // The loop keeps the temporary vector alive until it ends, so its cells can be moved out
    // rather than copied.
    for (Cell& cell : AllCells())
        if ((!arguments.ci || cell.ci) && std::regex_search(cell.row + " " + cell.name, only))
            cells.push_back(std::move(cell));
    return cells;
}

// Cells and outcomes are paired by index, so both must have the same length and order, as Sweep
// returns them. The map sorts the rows by name, which fixes the order of the table and of the
// floors file.
std::map<std::string, Tally> TallyRows(const std::vector<Cell>& cells, const std::vector<CellOutcomes>& outcomes) {
    std::map<std::string, Tally> rows;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        Tally& tally = rows[cells[i].row];
        for (int speed = 0; speed < kSpeeds; ++speed) {
            const Verdict verdict = outcomes[i][speed].verdict;
            // The conditional yields one of the three arrays itself, not a copy, so the increment
            // lands in the tally.
            ++(verdict == Verdict::kRead ? tally.read : verdict == Verdict::kWrong ? tally.wrong : tally.missed)[speed];
        }
    }
    return rows;
}

void PrintTable(const std::map<std::string, Tally>& rows) {
    std::printf("%-40s", "cells read/missed/wrong");
    for (int speed = 0; speed < kSpeeds; ++speed) std::printf("  %-12s", ("speed " + std::to_string(speed)).c_str());
    std::printf("\n");
    Tally total;
    for (const auto& [row, tally] : rows) {
        std::printf("%-40s", row.c_str());
        for (int speed = 0; speed < kSpeeds; ++speed) {
            std::printf("  %-12s", (std::to_string(tally.read[speed]) + "/" + std::to_string(tally.missed[speed]) +
                                    "/" + std::to_string(tally.wrong[speed]))
                                       .c_str());
            total.read[speed] += tally.read[speed];
            total.missed[speed] += tally.missed[speed];
            total.wrong[speed] += tally.wrong[speed];
        }
        std::printf("\n");
    }
    std::printf("%-40s", "all");
    for (int speed = 0; speed < kSpeeds; ++speed)
        std::printf("  %-12s", (std::to_string(total.read[speed]) + "/" + std::to_string(total.missed[speed]) + "/" +
                                std::to_string(total.wrong[speed]))
                                   .c_str());
    std::printf("\n");
}

// Control bytes and DEL are written as escapes, a line feed as \x0A. Bytes above 0x7F stay as they
// are when the whole content is valid UTF-8, so accented text remains readable; a single invalid
// sequence has all of them escaped.
std::string Reproduction(const Cell& cell) {
    std::ostringstream out;
    out << cell.row << " | " << cell.name << " | zint symbology " << cell.symbology << " data \"";
    const bool utf8 = IsValidUtf8(AsBytes(cell.content));
    for (const char c : cell.content) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || (byte > 0x7F && !utf8)) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out << hex;
        } else {
            out << c;
        }
    }
    out << "\"";
    if (cell.neighbour) out << " beside \"" << cell.neighbour->content << "\"";
    return out.str();
}

// Joins the speeds with commas: wrong at 1 and 3 gives "1,3". An empty string means that the
// verdict occurs at no speed, and ListCells relies on that to skip a cell.
std::string Speeds(const CellOutcomes& outcomes, Verdict verdict) {
    std::string speeds;
    for (int speed = 0; speed < kSpeeds; ++speed)
        if (outcomes[speed].verdict == verdict) speeds += (speeds.empty() ? "" : ",") + std::to_string(speed);
    return speeds;
}

// The detail of the lowest speed with this verdict stands for the others, whose reports may
// differ.
std::string FirstDetail(const CellOutcomes& outcomes, Verdict verdict) {
    for (const Outcome& outcome : outcomes)
        if (outcome.verdict == verdict) return outcome.detail;
    return {};
}

// Returns the number of wrong reads that are not known faults.
int ListCells(const std::vector<Cell>& cells, const std::vector<CellOutcomes>& outcomes, bool misses) {
    int unexpected = 0;
    std::printf("\nwrong cells:\n");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string speeds = Speeds(outcomes[i], Verdict::kWrong);
        if (speeds.empty()) continue;
        const bool known = !cells[i].knownWrong.empty();
        // A cell counts once, however many speeds misread it. A marked cell is still listed but
        // does not fail the run.
        unexpected += known ? 0 : 1;
        // The temporary strings live until the end of the whole statement, so the pointers from
        // c_str stay valid during the call.
        std::printf("  %s %s at speeds %s: %s\n", known ? ("[known: " + cells[i].knownWrong + "]").c_str() : "WRONG",
                    Reproduction(cells[i]).c_str(), speeds.c_str(), FirstDetail(outcomes[i], Verdict::kWrong).c_str());
    }
    // A mark covers a few cells; it can go when none of them is wrong any more.
    std::map<std::string, int> wrongUnderMark;
    // Adding 0 still creates the entry, and that is how a mark without any wrong cell gets into
    // the map to be listed below. Only the cells of this run are counted.
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (!cells[i].knownWrong.empty())
            wrongUnderMark[cells[i].knownWrong] += Speeds(outcomes[i], Verdict::kWrong).empty() ? 0 : 1;
    std::printf("\nknown faults that no cell shows now (the mark can go):\n");
    for (const auto& [mark, wrong] : wrongUnderMark)
        if (wrong == 0) std::printf("  %s\n", mark.c_str());
    std::printf("\ncells that a lower speed reads and a higher one does not:\n");
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Becomes true once any lower speed has read the cell. With read, missed, read, read, the
        // loop stops at speed 1 and prints "read at speeds 0,2,3", one line for the cell.
        bool readBelow = false;
        for (int speed = 0; speed < kSpeeds; ++speed) {
            const bool read = outcomes[i][speed].verdict == Verdict::kRead;
            if (readBelow && !read) {
                std::printf("  %s: read at speeds %s\n", Reproduction(cells[i]).c_str(),
                            Speeds(outcomes[i], Verdict::kRead).c_str());
                break;
            }
            readBelow |= read;
        }
    }
    // A missed cell can still have a detail: the matching part of an incomplete read, or the error
    // text when the symbol could not be drawn.
    if (misses) {
        std::printf("\nmissed cells:\n");
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string speeds = Speeds(outcomes[i], Verdict::kMissed);
            if (!speeds.empty())
                std::printf("  %s at speeds %s: %s\n", Reproduction(cells[i]).c_str(), speeds.c_str(),
                            FirstDetail(outcomes[i], Verdict::kMissed).c_str());
        }
    }
    return unexpected;
}

// Compares each speed with the one just below and prints the first drop of a row. These are sums,
// so one cell lost and another gained cancel out here, while ListCells still shows the lost one.
// The result of the run does not depend on this list.
void PrintFallingRows(const std::map<std::string, Tally>& rows) {
    std::printf("\nrows whose reads fall with speed:\n");
    for (const auto& [row, tally] : rows)
        for (int speed = 1; speed < kSpeeds; ++speed)
            if (tally.read[speed] < tally.read[speed - 1]) {
                std::printf("  %s: %d at speed %d, %d at speed %d\n", row.c_str(), tally.read[speed - 1], speed - 1,
                            tally.read[speed], speed);
                break;
            }
}

// Expects an object that maps a row to an array of reads by speed, as WriteFloors makes it. A file
// that cannot be opened gives an empty string, which fails to parse and so throws as well.
Floors ReadFloors(const std::string& path) {
    std::ifstream file(path);
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    if (document.Parse(json.c_str()).HasParseError() || !document.IsObject())
        throw std::runtime_error("cannot read the floors in " + path);
    Floors floors;
    const rapidjson::Value& root = document;
    for (const auto& member : root.GetObject()) {
        // A new entry starts with zeros, so a speed that a short array leaves out has a floor of
        // 0, which no count can fall below. Numbers past kSpeeds are ignored.
        auto& reads = floors[member.name.GetString()];
        for (int speed = 0; speed < kSpeeds && speed < static_cast<int>(member.value.Size()); ++speed)
            reads[speed] = member.value[speed].GetInt();
    }
    return floors;
}

// Replaces the whole file. Keeping each array on one line, as in "QR ECI": [12, 12, 11, 10], makes
// a changed row a change of one line.
void WriteFloors(const std::string& path, const std::map<std::string, Tally>& rows) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter writer(buffer);
    writer.SetFormatOptions(rapidjson::kFormatSingleLineArray);
    writer.StartObject();
    for (const auto& [row, tally] : rows) {
        writer.Key(row.c_str());
        writer.StartArray();
        for (const int reads : tally.read) writer.Int(reads);
        writer.EndArray();
    }
    writer.EndObject();
    std::ofstream(path) << buffer.GetString() << "\n";
}

// Returns the number of rows below their floors.
// A row that the run did not sweep counts only when the whole set was asked for.
int CheckFloors(const Floors& floors, const std::map<std::string, Tally>& rows, bool partial) {
    int below = 0;
    std::printf("\nrows below their floors:\n");
    for (const auto& [row, reads] : floors) {
        const auto found = rows.find(row);
        if (found == rows.end() && partial) continue;
        for (int speed = 0; speed < kSpeeds; ++speed) {
            // A row that was not swept has 0 reads, so removing or renaming one shows up at each
            // speed where its floor is above 0. The count goes up for each speed: floors of 5, 5,
            // 4, 4 against reads of 5, 4, 3, 4 add 2.
            const int now = found == rows.end() ? 0 : found->second.read[speed];
            if (now < reads[speed]) {
                std::printf("  %s at speed %d: %d, floor %d\n", row.c_str(), speed, now, reads[speed]);
                ++below;
            }
        }
    }
    return below;
}

int Run(const Arguments& arguments) {
    const std::vector<Cell> cells = Selected(arguments);
    const std::vector<CellOutcomes> outcomes = Sweep(cells, arguments.threads);
    const auto rows = TallyRows(cells, outcomes);
    PrintTable(rows);
    const int unexpected = ListCells(cells, outcomes, arguments.misses);
    PrintFallingRows(rows);
    int below = 0;
    // Recording skips the check and leaves below at 0. A wrong read that is not known still makes
    // the run fail, though the file has been written by then.
    if (arguments.record) {
        WriteFloors(arguments.floors, rows);
    } else if (!arguments.floors.empty()) {
        below = CheckFloors(ReadFloors(arguments.floors), rows, !arguments.only.empty());
    }
    std::printf("\n%zu cells, %d wrong reads not known, %d rows below their floors\n", cells.size(), unexpected, below);
    return unexpected > 0 || below > 0 ? 1 : 0;
}

}  // namespace
}  // namespace NSZentrova::conformance

// Exits with 2 for arguments that Parse refuses, 1 for a run that failed and 0 for one that
// passed.
int main(int argc, char** argv) {
    const auto arguments = NSZentrova::conformance::Parse(argc, argv);
    if (!arguments) {
        std::cerr << "usage: conformance [--ci] [--threads N] [--only REGEX] [--floors FILE [--record]] [--misses]\n";
        return 2;
    }
    return NSZentrova::conformance::Run(*arguments);
}
