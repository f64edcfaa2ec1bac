#!/usr/bin/env python3
"""Writes the handcrafted seed inputs of the plugMain fuzzer into corpus/.

Each call is: a code byte (0..60 the code itself; 61..243 a running host's usual
calls; 244..255 a 32-bit code from the next four bytes), an identifier byte (low
four bits: 0 null, 1 stale, 2 a made-up 64-bit value, 3 memory that is no
instance, 4..15 live instance number byte>>4), then the code's own fields in the
order host_call.cpp reads them."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
NULL, STALE, GARBAGE, NOT_INSTANCE = 0x00, 0x01, 0x02, 0x03
PRESENT, ABSENT = 0xFF, 0x00


def live(slot):
    return 0x04 | (slot << 4)


def fval(thousandths):
    """A float in the range mode: thousandths as a signed 16-bit value, high half zero."""
    return bytes([100]) + struct.pack("<h", thousandths)


def fraw(value):
    return bytes([255]) + struct.pack("<f", value)


def viewport(width, height):
    if width <= 64 and height <= 64:
        return bytes([0, 0, 0, width, height])
    if height <= 64:
        return bytes([0, 0, 192]) + struct.pack("<HB", width, height)
    if width <= 64:
        return bytes([0, 0, 193]) + struct.pack("<HB", height, width)
    return bytes([0, 0, 240]) + struct.pack("<HH", width, height)


def instantiate(width=16, height=16):
    return bytes([18, NULL, PRESENT]) + viewport(width, height)


def frame(slot, texture_kind=0, dirty=0):
    return bytes([17, live(slot), PRESENT, 1, PRESENT, PRESENT, texture_kind, 0, dirty])


def set_param(slot, index, value):
    return bytes([8, live(slot), PRESENT, index, 0]) + value + bytes([0])


def resize(slot, width, height):
    return bytes([23, live(slot), PRESENT]) + viewport(width, height)


def deinstantiate(slot):
    return bytes([19, live(slot), 0, 0])


def metadata():
    out = bytes([0, NULL, 0, 0, 34, NULL, 0, 0, 13, NULL, 0, 0, 4, NULL, 0, 0])
    for index in range(26):
        for code in (5, 6, 15, 31, 45):
            out += bytes([code, NULL, 0, index])
        out += bytes([41, NULL, PRESENT, index]) + fval(0) + fval(0)
        out += bytes([50, NULL, PRESENT, index, 32, PRESENT])
        out += bytes([35, NULL, PRESENT, index, 1, 36, NULL, PRESENT, index, 2])
    for capability in (5, 10, 11, 16):
        out += bytes([10, NULL, 0, capability])
    # The thumbnail as hosts ask for it: the size alone, then the picture.
    out += bytes([42, NULL, PRESENT, 0, 0, ABSENT]) + bytes([42, NULL, PRESENT, 0, 0, PRESENT])
    return out + bytes([2, NULL, 0, 0])


def lifecycle():
    out = instantiate()
    out += set_param(0, 10, fval(20000)) + set_param(0, 19, fval(1000))
    out += bytes([38, live(0), PRESENT]) + fraw(120.0) + fval(250)
    for i in range(6):
        out += frame(0, texture_kind=i % 6)
    out += set_param(0, 19, fval(0)) + set_param(0, 23, fval(2000))
    out += resize(0, 40, 24) + frame(0) + frame(0, dirty=0xBF)
    out += bytes([46, live(0), PRESENT, 100, 8])  # pending events into an 8-entry buffer
    out += bytes([51, live(0), PRESENT, 19, 32, PRESENT])
    out += bytes([7, live(0), 0, 19])
    out += deinstantiate(0)
    return out + frame(0) + bytes([17, STALE, PRESENT, 1, PRESENT, PRESENT, 0, 0, 0])


def several():
    out = instantiate(16, 16) + instantiate(64, 32) + instantiate(8, 48)
    out += set_param(1, 18, fval(1000)) + set_param(2, 18, fval(3000))
    out += set_param(1, 0, fval(1000)) + set_param(2, 9, fval(8000))
    for _ in range(3):
        for slot in range(3):
            out += frame(slot, texture_kind=4)
    out += deinstantiate(1) + frame(0) + frame(1)
    return out


def hostile():
    out = instantiate(0, 0)
    out += bytes([8, live(0), ABSENT])
    out += set_param(0, 10, fraw(float("nan"))) + set_param(0, 11, fraw(float("inf")))
    out += bytes([8, live(0), PRESENT, 0xE0]) + struct.pack("<I", 200) + bytes([0]) + fval(1) + bytes([0])
    out += bytes([17, live(0), 0])  # null frame record
    out += bytes([17, live(0), PRESENT, 0, PRESENT, PRESENT, 0, 0, 0])  # zero textures
    out += bytes([17, live(0), PRESENT, 1, PRESENT, PRESENT, 7, 8, 8, 0, 0, 0, 0])  # handle 0
    out += resize(0, 16384, 40) + set_param(0, 23, fval(2000)) + frame(0)
    out += bytes([17, GARBAGE]) + struct.pack("<Q", 0x1234567890) + bytes([PRESENT, 1, PRESENT, PRESENT, 0, 0, 0])
    out += bytes([19, NOT_INSTANCE, 0, 0]) + bytes([38, NULL, PRESENT]) + fval(1) + fval(1)
    out += bytes([20, live(0), PRESENT, 0]) + bytes([2, NULL, 0, 0]) + frame(0)
    # Last, because its 10,000-byte host name takes up the rest of the input.
    return out + bytes([39, live(0), PRESENT, PRESENT, 200, 0x10, 0x27])


def show():
    """Two instances through a running show: parameter moves, tempo, frames, resizes."""
    out = instantiate(32, 18) + instantiate(16, 16)
    for step in range(60):
        slot = step % 2
        out += set_param(slot, 10, fval(2000 + step * 500 % 30000))
        out += set_param(slot, step % 25, fval(step * 37 % 1000))
        out += bytes([38, live(slot), PRESENT]) + fraw(120.0) + fval(step * 125 % 1000)
        out += frame(slot, texture_kind=step % 6)
        if step % 20 == 19:
            out += resize(slot, 8 + step, 40 - step // 2)
    return out


SEEDS = {"metadata": metadata, "lifecycle": lifecycle, "several_instances": several, "hostile_host": hostile,
         "running_show": show}

# Whole calls for the fuzzer to splice into inputs. Instantiation is left out: it
# compiles three programs, and inputs that churn instances run a tenth as fast.
DICTIONARY = {
    "frame": frame(0),
    "frame_padded_texture": frame(0, texture_kind=4),
    "set_copies": set_param(0, 10, fval(20000)),
    "press_freeze": set_param(0, 19, fval(1000)),
    "beat": bytes([38, live(0), PRESENT]) + fraw(120.0) + fval(500),
    "resize": resize(0, 48, 27),
}


def dictionary_line(name, data):
    return f'{name}="' + "".join(f"\\x{b:02x}" for b in data) + '"\n'


if __name__ == "__main__":
    corpus = HERE / "corpus"
    corpus.mkdir(exist_ok=True)
    for name, make in SEEDS.items():
        (corpus / f"{name}.bin").write_bytes(make())
    (HERE / "plugmain.dict").write_text("".join(dictionary_line(n, d) for n, d in DICTIONARY.items()))
