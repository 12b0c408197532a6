#!/usr/bin/python3
"""Writes resources/beep.wav, the scanner library's success sound."""
import math
import struct
import wave
from pathlib import Path

RATE = 44100
PITCH = 2349  # D7, where small loudspeakers are loud and the ear is keen
SECONDS = 0.09
RAMP_SECONDS = 0.008  # a tone that starts or ends at once clicks
AMPLITUDE = 12000


def sample(time):
    envelope = min(1, time / RAMP_SECONDS, (SECONDS - time) / RAMP_SECONDS)
    return round(AMPLITUDE * envelope * math.sin(2 * math.pi * PITCH * time))


if __name__ == "__main__":
    with wave.open(str(Path(__file__).parent.parent / "resources/beep.wav"), "wb") as file:
        file.setparams((1, 2, RATE, 0, "NONE", ""))
        file.writeframes(b"".join(struct.pack("<h", sample(i / RATE)) for i in range(int(RATE * SECONDS))))
