#!/usr/bin/python3
"""Writes src/linear/postal/measured_tables.h: the postal tables that follow no rule.

- Intelligent Mail: which bit of which of the ten 13-bit characters each bar's descender and ascender carries.
- Japan Post: the three bars of each of the 19 characters (digits, hyphen, control codes CC1 to CC8).
- Australia Post: the three bars of each of the 64 characters of the alphanumeric customer table.

Each is measured: random data is encoded with the zint program, the characters that it must hold are computed here,
and the bars are paired off with them. Bar states are printed as T (tracker), A (ascender), D (descender), F (full).
"""
import random
import string
import subprocess
from pathlib import Path

ROOT = Path(__file__).parent.parent


def bars(symbology, data):
    """The states of the symbol's bars, as a string of T, A, D and F."""
    dump = subprocess.run(["zint", "-b", symbology, "-d", data, "--dump"], check=True, capture_output=True).stdout
    rows = ["".join(f"{int(digit, 16):04b}" for digit in line.replace(" ", "")) for line in dump.decode().splitlines()]
    top, middle, bottom = rows if len(rows) == 3 else (rows[0], rows[1], "0" * len(rows[1]))
    states = ""
    for x in range(0, len(middle), 2):
        if middle[x] != "1":
            break
        states += {("0", "0"): "T", ("1", "0"): "A", ("0", "1"): "D", ("1", "1"): "F"}[top[x], bottom[x]]
    return states


# Intelligent Mail.

def imb_codewords():
    table = [0] * 1365
    for count, lower, upper in ((5, 0, 1286), (2, 1287, 1364)):
        for value in range(8192):
            if bin(value).count("1") != count:
                continue
            reverse = int(f"{value:013b}"[::-1], 2)
            if reverse < value:
                continue
            if reverse == value:
                table[upper] = value
                upper -= 1
            else:
                table[lower], table[lower + 1] = value, reverse
                lower += 2
    return table


def imb_frame_check(value):
    check = 0x1F0
    for shift in range(99, -1, -11):
        check ^= value >> shift & 0x7FF
        for _ in range(11):
            check = (check << 1) ^ (0xF35 if check & 0x400 else 0)
    return check & 0x7FF


def imb_characters(tracking, routing, table):
    value = {0: 0, 5: 1, 9: 100001, 11: 1000100001}[len(routing)] + (int(routing) if routing else 0)
    value = (value * 10 + int(tracking[0])) * 5 + int(tracking[1])
    for digit in tracking[2:]:
        value = value * 10 + int(digit)
    check = imb_frame_check(value)
    codewords = [value % 636 * 2]
    value //= 636
    for _ in range(8):
        codewords.insert(0, value % 1365)
        value //= 1365
    codewords.insert(0, value + (659 if check & 0x400 else 0))
    return [table[word] ^ (0x1FFF if check >> k & 1 else 0) for k, word in enumerate(codewords)]


def imb_bar_map(rng):
    table = imb_codewords()
    samples = []
    for _ in range(60):
        tracking = f"{rng.randrange(10)}{rng.randrange(5)}" + "".join(rng.choice(string.digits) for _ in range(18))
        routing = "".join(rng.choice(string.digits) for _ in range(rng.choice((0, 5, 9, 11))))
        samples.append((imb_characters(tracking, routing, table), bars("USPS_IMAIL", f"{tracking}-{routing}")))
    bar_map = []
    for bar in range(65):
        pair = []
        for part in "DA":
            fits = [(character, bit) for character in range(10) for bit in range(13)
                    if all((characters[character] >> bit & 1) == (states[bar] in part + "F")
                           for characters, states in samples)]
            if len(fits) != 1:
                raise SystemExit(f"bar {bar}: {len(fits)} characters fit the encoder's output")
            pair += fits[0]
        bar_map.append(pair)
    return bar_map


# Japan Post.

def japan_values(text):
    values = []
    for c in text:
        if c.isdigit():
            values.append(int(c))
        elif c == "-":
            values.append(10)
        else:
            index = ord(c) - ord("A")
            values += [11 + index // 10, index % 10]
    return (values + [14] * 20)[:20]


def japan_patterns(rng):
    patterns = {}
    while len(patterns) < 19:
        text = "".join(rng.choice(string.digits + "-" + string.ascii_uppercase) for _ in range(rng.randrange(7, 11)))
        values = japan_values(text)
        states = bars("JAPANPOST", text)
        values.append(-sum(values) % 19)
        for k, value in enumerate(values):
            pattern = states[2 + 3 * k:5 + 3 * k]
            if patterns.setdefault(value, pattern) != pattern:
                raise SystemExit("the encoder chose other Japan Post characters than expected")
    return [patterns[value] for value in range(19)]


# Australia Post.

AUSTRALIAN_CHARACTERS = string.ascii_uppercase + string.ascii_lowercase + string.digits + " #"


def australian_patterns(rng):
    patterns = {}
    while len(patterns) < len(AUSTRALIAN_CHARACTERS):
        customer = rng.choice(string.ascii_letters) + "".join(rng.choice(AUSTRALIAN_CHARACTERS) for _ in range(4))
        states = bars("AUSPOST", "".join(rng.choice(string.digits) for _ in range(8)) + customer)
        for k, c in enumerate(customer):
            pattern = states[22 + 3 * k:25 + 3 * k]
            if patterns.setdefault(c, pattern) != pattern:
                raise SystemExit("the encoder chose other Australia Post characters than expected")
    return [patterns[c] for c in AUSTRALIAN_CHARACTERS]


def main():
    rng = random.Random(4)
    lines = ["// Generated by tools/generate_postal_tables.py; do not edit.", "#pragma once", "", "#include <array>",
             "#include <string_view>", "", "namespace NSZentrova::linear {", "",
             "// Where a bar's descender and ascender are found among the ten characters of an Intelligent Mail symbol.",
             "struct BarBits {", "    int descenderCharacter;", "    int descenderBit;", "    int ascenderCharacter;",
             "    int ascenderBit;", "};", "",
             "// Intelligent Mail, bar by bar: the character (0 to 9) and bit (0 to 12) of its descender, then of its",
             "// ascender.", "inline constexpr std::array<BarBits, 65> kIntelligentMailBars{{"]
    bar_map = imb_bar_map(rng)
    lines += ["    " + " ".join(f"{{{d}, {db}, {a}, {ab}}}," for d, db, a, ab in bar_map[i:i + 5])
              for i in range(0, 65, 5)]
    lines += ["}};", "", "// Japan Post: digits 0 to 9, hyphen, CC1 to CC8.",
              "inline constexpr std::array<std::string_view, 19> kJapanPostPatterns{"]
    patterns = japan_patterns(rng)
    lines += ["    " + " ".join(f'"{p}",' for p in patterns[i:i + 10]) for i in range(0, 19, 10)]
    lines += ["};", "", "// Australia Post customer characters: A to Z, a to z, 0 to 9, space and the number sign.",
              "inline constexpr std::array<std::string_view, 64> kAustralianCharacterPatterns{"]
    patterns = australian_patterns(rng)
    lines += ["    " + " ".join(f'"{p}",' for p in patterns[i:i + 13]) for i in range(0, 64, 13)]
    lines += ["};", "", "}  // namespace NSZentrova::linear"]
    text = "\n".join(lines) + "\n"
    formatted = subprocess.run(["clang-format", f"--style=file:{ROOT / '.clang-format'}", "--assume-filename=tables.h"],
                               input=text.encode(), check=True, capture_output=True).stdout
    (ROOT / "src/linear/postal/measured_tables.h").write_bytes(formatted)


if __name__ == "__main__":
    main()
