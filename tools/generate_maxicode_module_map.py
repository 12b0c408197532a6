#!/usr/bin/python3
"""Writes src/matrix/maxicode/module_map.inc, the place of every bit of the 144 MaxiCode codewords in the 33 rows.

The placement (ISO/IEC 16023) follows no formula, so it is measured: random messages are encoded with the zint program,
the same codewords are computed here, and each module is paired with the one bit that it always shows. Bit 2, the
weight 8 of the mode, is 0 in every mode there is, so its module is the one data module left over.
"""
import random
import re
import string
import subprocess
from pathlib import Path

ROWS, COLUMNS = 33, 30
CODEWORDS = 144
BITS = 6 * CODEWORDS
UNMEASURABLE_BIT = 2

# Cells that carry no codeword bit: -1 light and -2 dark orientation modules, -3 no module.
LIGHT = {9: [17], 10: [17, 18], 16: [7, 21], 22: [11], 23: [16]}
DARK = {0: [28, 29], 9: [10, 11], 10: [11], 15: [7], 16: [8, 20], 17: [20], 22: [10, 17], 23: [10, 17]}
BULLSEYE = {11: (11, 15), 12: (11, 17), 13: (10, 17), 14: (10, 18), 15: (9, 18), 16: (9, 19), 17: (9, 18),
            18: (10, 18), 19: (10, 17), 20: (11, 17), 21: (11, 16)}

# Where the fields of a structured carrier message lie among bits 1 to 60, most significant first.
MODE_BITS = [3, 4, 5, 6]
COUNTRY = [53, 54, 43, 44, 45, 46, 47, 48, 37, 38]
SERVICE = [55, 56, 57, 58, 59, 60, 49, 50, 51, 52]
POSTCODE_LENGTH = [39, 40, 41, 42, 31, 32]
NUMERIC_POSTCODE = [33, 34, 35, 36, 25, 26, 27, 28, 29, 30, 19, 20, 21, 22, 23, 24, 13, 14, 15, 16, 17, 18, 7, 8, 9,
                    10, 11, 12, 1, 2]
ALPHANUMERIC_POSTCODE = [39, 40, 41, 42, 31, 32, 33, 34, 35, 36, 25, 26, 27, 28, 29, 30, 19, 20, 21, 22, 23, 24, 13,
                         14, 15, 16, 17, 18, 7, 8, 9, 10, 11, 12, 1, 2]

# Characters that code set A holds at their own code, but letters and space.
SET_A = {**{c: ord(c) - 64 for c in string.ascii_uppercase}, " ": 32, **{d: ord(d) for d in string.digits}}
ALPHABET = string.ascii_uppercase + string.digits + " "


def fixed_value(row, column):
    if column in LIGHT.get(row, []):
        return -1
    if column in DARK.get(row, []):
        return -2
    first, last = BULLSEYE.get(row, (COLUMNS, 0))
    if first <= column <= last or (row % 2 == 1 and column == COLUMNS - 1):
        return -3
    return None


class GF64:
    def __init__(self):
        self.exp, self.log = [0] * 126, [0] * 64
        value = 1
        for power in range(63):
            self.exp[power] = self.exp[power + 63] = value
            self.log[value] = power
            value <<= 1
            if value & 64:
                value ^= 0x43

    def multiply(self, a, b):
        return 0 if a == 0 or b == 0 else self.exp[self.log[a] + self.log[b]]

    def check_symbols(self, data, count):
        """Those that follow `data` in a word of the code whose generator has the roots a^1 to a^count."""
        generator = [1]
        for power in range(1, count + 1):
            root = self.exp[power]
            generator = [a ^ self.multiply(root, b) for a, b in zip(generator + [0], [0] + generator)]
        remainder = [0] * count
        for word in data:
            factor = word ^ remainder[0]
            remainder = [r ^ self.multiply(factor, g) for r, g in zip(remainder[1:] + [0], generator[1:])]
        return remainder


def primary_of(fields):
    """The ten data codewords of a structured carrier message, from (bit list, value) pairs."""
    bits = [0] * 61
    for positions, value in fields:
        for i, position in enumerate(positions):
            bits[position] = value >> (len(positions) - 1 - i) & 1
    return [sum(bits[6 * c + 1 + j] << (5 - j) for j in range(6)) for c in range(10)]


def random_symbol(rng, gf):
    """The zint arguments and the 144 codewords of a random symbol. The secondary message fills its room exactly."""
    mode = rng.choice([2, 3, 4, 5, 6])
    def text(count):  # nine digits in a row would be packed into five codewords
        while re.search(r"\d{9}", message := "".join(rng.choice(ALPHABET) for _ in range(count))):
            pass
        return message

    country, service = rng.randrange(1000), rng.randrange(1000)
    if mode == 2:
        postcode = "".join(rng.choice(string.digits) for _ in range(rng.randint(1, 9)))
        primary = primary_of([(MODE_BITS, 2), (NUMERIC_POSTCODE, int(postcode)),
                              (POSTCODE_LENGTH, len(postcode)), (COUNTRY, country), (SERVICE, service)])
    elif mode == 3:
        postcode = "".join(rng.choice(string.ascii_uppercase + string.digits) for _ in range(6))
        value = sum(SET_A[c] << 6 * (5 - i) for i, c in enumerate(postcode))
        primary = primary_of([(MODE_BITS, 3), (ALPHANUMERIC_POSTCODE, value), (COUNTRY, country), (SERVICE, service)])
    data_count = 68 if mode == 5 else 84
    if mode in (2, 3):
        message = text(data_count)
        arguments = [f"--mode={mode}", f"--primary={postcode}{country:03}{service:03}"]
        secondary = [SET_A[c] for c in message]
    else:
        message = text(9 + data_count)
        arguments = [f"--mode={mode}"]
        primary = [mode] + [SET_A[c] for c in message[:9]]
        secondary = [SET_A[c] for c in message[9:]]
    codewords = primary + gf.check_symbols(primary, 10) + secondary + [0] * (124 - data_count)
    check_count = 124 - data_count
    for half in (0, 1):
        checks = gf.check_symbols(secondary[half::2], check_count // 2)
        codewords[20 + data_count + half::2] = checks
    return arguments, message, codewords


def printed_modules(arguments, message):
    dump = subprocess.run(["zint", "-b", "MAXICODE", *arguments, "--dump", "-d", message], check=True,
                          capture_output=True, text=True).stdout
    rows = ["".join(f"{int(digit, 16):04b}" for digit in line.replace(" ", "")) for line in dump.splitlines()]
    if len(rows) != ROWS:
        raise SystemExit(f"zint printed {len(rows)} rows")
    return [[int(row[column]) for column in range(COLUMNS)] for row in rows]


def measure(symbol_count=96):
    rng, gf = random.Random(16023), GF64()
    cells, bits = {}, {}
    for _ in range(symbol_count):
        arguments, message, codewords = random_symbol(rng, gf)
        modules = printed_modules(arguments, message)
        for row in range(ROWS):
            for column in range(COLUMNS):
                cells.setdefault((row, column), []).append(modules[row][column])
        for n in range(BITS):
            bits.setdefault(n, []).append(codewords[n // 6] >> (5 - n % 6) & 1)
    bit_of_pattern = {}
    for n, pattern in bits.items():
        if n != UNMEASURABLE_BIT:
            bit_of_pattern.setdefault(tuple(pattern), []).append(n)

    table = [[0] * COLUMNS for _ in range(ROWS)]
    leftover = []
    for (row, column), pattern in cells.items():
        fixed = fixed_value(row, column)
        if fixed is not None:
            expected = 1 if fixed == -2 else 0
            if fixed != -3 and any(value != expected for value in pattern):
                raise SystemExit(f"orientation module at row {row}, column {column} varies")
            table[row][column] = fixed
            continue
        matches = bit_of_pattern.get(tuple(pattern), [])
        if len(matches) > 1:
            raise SystemExit(f"row {row}, column {column} fits bits {matches}: encode more symbols")
        if matches:
            table[row][column] = matches[0]
        else:
            leftover.append((row, column))
    if leftover != [(9, 16)] or not all(value == 0 for value in cells[9, 16]):
        raise SystemExit(f"the encoder chose other codewords than expected; unexplained modules {leftover[:8]}")
    table[9][16] = UNMEASURABLE_BIT
    placed = sorted(value for row in table for value in row if value >= 0)
    if placed != list(range(BITS)):
        raise SystemExit("some bit has no module, or two")
    return table


def main():
    table = measure()
    lines = ["// Generated by tools/generate_maxicode_module_map.py; do not edit.",
             "// Rows 0 to 32, columns 0 to 29. 0 to 863: bit number; -1 light, -2 dark orientation module; -3 none."]
    lines += ["{" + ", ".join(f"{value:3}" for value in row) + "}," for row in table]
    (Path(__file__).parent.parent / "src/matrix/maxicode/module_map.inc").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
