"""Random but valid machine-readable zones in the five layouts of ICAO Doc 9303."""
import string

LETTERS = string.ascii_uppercase
STATES = "UTO D<< FRA GBR USA CAN AUS NLD SWE NOR ESP ITA POL JPN KOR IND BRA MEX ZAF CHE NZL QAT KWT JOR".split()
OCR_B = "/usr/share/fonts/opentype/ocr-b/OCRB.otf"


def checked(field):
    """The field followed by its check digit."""
    values = (0 if c == "<" else int(c, 36) for c in field)
    return field + str(sum(v * (7, 3, 1)[i % 3] for i, v in enumerate(values)) % 10)


def word(rng, shortest=2, longest=11, alphabet=LETTERS):
    return "".join(rng.choices(alphabet, k=rng.randint(shortest, longest)))


def fill(text, width):
    return text[:width].ljust(width, "<")


def holder(rng, width):
    names = lambda: "<".join(word(rng) for _ in range(rng.choice((1, 1, 2, 3))))
    return fill(names() + "<<" + names(), width)


def serial(rng, shortest, width):
    return fill(word(rng, shortest, width, rng.choice((string.digits, string.digits * 4 + LETTERS))), width)


def date(rng):
    return checked(f"{rng.randrange(100):02}{rng.randint(1, 12):02}{rng.randint(1, 28):02}")


def zone(rng, layout):
    """The lines of a zone; layout is TD1, TD2, TD3, MRVA or MRVB."""
    state, sex = rng.choice(STATES), rng.choice("MF<")
    number, birth, expiry = checked(serial(rng, 7, 9)), date(rng), date(rng)
    optional = lambda width: serial(rng, 0, width) if rng.random() < 0.5 else "<" * width
    if layout == "TD1":
        upper, extra = number + optional(15), optional(11)
        composite = checked(upper + birth + expiry + extra)[-1]
        return [rng.choice(("I<", "ID", "AC", "C<")) + state + upper,
                birth + sex + expiry + state + extra + composite, holder(rng, 30)]
    width = 44 if layout in ("TD3", "MRVA") else 36
    lower = number + state + birth + sex + expiry
    if layout.startswith("MRV"):
        return ["V<" + state + holder(rng, width - 5), lower + optional(width - 28)]
    extra = checked(optional(14)) if layout == "TD3" else optional(7)
    return [("P<" if layout == "TD3" else "I<") + state + holder(rng, width - 5),
            lower + extra + checked(number + birth + expiry + extra)[-1]]
