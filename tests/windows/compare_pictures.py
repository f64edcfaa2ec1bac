#!/usr/bin/env python3
"""Compares the Windows and Linux renders of one scenario, and both with the input.

usage: compare_pictures.py [--exact] WINDOWS.pam LINUX.pam INPUT.pam

The two builds run the same shaders on the same kind of driver, so their pictures
may differ by rounding alone: at most 1/255 in any channel, or not at all with
--exact, for a scenario whose every CPU-side figure must have the same bits on both
systems. Both must differ clearly from the input, or the plugin did nothing and the
agreement proves nothing.
"""
import sys

TOLERANCE = 1
CHANGED_BY = 16          # a channel step that no rounding explains
MIN_CHANGED_SHARE = 0.02


def read_pam(path):
    with open(path, "rb") as file:
        data = file.read()
    end = data.index(b"ENDHDR\n") + len(b"ENDHDR\n")
    lines = data[:end].decode("ascii").splitlines()
    if lines[0] != "P7":
        raise ValueError(f"{path} is not a PAM file")
    header = dict(line.split(" ", 1) for line in lines[1:-1])
    width, height = int(header["WIDTH"]), int(header["HEIGHT"])
    if header["DEPTH"] != "4" or header["MAXVAL"] != "255":
        raise ValueError(f"{path} is not 8-bit RGBA")
    pixels = data[end:]
    if len(pixels) != width * height * 4:
        raise ValueError(f"{path} holds {len(pixels)} bytes, not {width * height * 4}")
    return width, height, pixels


def main(windows_path, linux_path, input_path, tolerance=TOLERANCE):
    windows, linux, source = read_pam(windows_path), read_pam(linux_path), read_pam(input_path)
    if windows[:2] != linux[:2] or windows[:2] != source[:2]:
        print(f"FAIL sizes differ: {windows[:2]} {linux[:2]} {source[:2]}")
        return 1
    width, height = windows[:2]
    worst = max(abs(a - b) for a, b in zip(windows[2], linux[2]))
    pixel_count = width * height
    changed = sum(
        1
        for i in range(0, pixel_count * 4, 4)
        if max(abs(windows[2][i + c] - source[2][i + c]) for c in range(4)) > CHANGED_BY
    )
    ok = worst <= tolerance and changed >= MIN_CHANGED_SHARE * pixel_count
    print(
        f"{width}x{height}: Windows and Linux differ by at most {worst}/255; "
        f"{changed} of {pixel_count} pixels differ from the input by more than {CHANGED_BY}/255"
    )
    return 0 if ok else 1


if __name__ == "__main__":
    arguments = sys.argv[1:]
    exact = arguments[:1] == ["--exact"]
    if exact:
        arguments = arguments[1:]
    if len(arguments) != 3:
        sys.exit(__doc__)
    sys.exit(main(*arguments, tolerance=0 if exact else TOLERANCE))
