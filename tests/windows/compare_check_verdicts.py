#!/usr/bin/env python3
"""Compares two runs of `ffgl-host check` on builds of the same module, one on Linux
and one on Windows: the exit code, the verdict of the closing summary line ("... ->
PASS" or "-> FAIL") and, when either failed, the text of every FAIL line. The module's
file name and path (a .so here, a .dll there) and the name a platform gives a crash
(SIGSEGV, "access violation") are made alike first. A run its time budget cut short
checked less than the other: that is a difference too.

  compare_check_verdicts.py LINUX_RUN WINDOWS_RUN
Each RUN is a path prefix: RUN.txt holds the report (the standard output), RUN.rc the
exit code. Prints the common verdict, or what differs; exits 0 when they agree.
"""
import os
import re
import sys

# Windows names of crashes, as ffgl-host reports a child's exception code, and the
# signal the same fault raises on Linux.
CRASH_NAMES = {
    "access violation": "SIGSEGV",
    "stack overflow": "SIGSEGV",
    "illegal instruction": "SIGILL",
    "integer division by zero": "SIGFPE",
    "abort": "SIGABRT",
}


def read_run(prefix):
    with open(prefix + ".txt", encoding="utf-8", errors="replace") as report:
        lines = [line.rstrip("\r\n") for line in report]
    with open(prefix + ".rc", encoding="utf-8") as code:
        exit_code = int(code.read().strip() or -1)
    return lines, exit_code


def module_stem(lines):
    # The first line names the module: "ffgl-host check PATH [--strict]".
    first = lines[0].split(" ", 2)[2] if lines and lines[0].startswith("ffgl-host check ") else ""
    return re.split(r"[\\/]", first.split(" --")[0])[-1].rsplit(".", 1)[0]


def normalised(line, stem):
    if stem:
        line = re.sub(r"[^\s\"'()]*" + re.escape(stem) + r"\.(?:so|dll)\b", "<module>", line)
    # Windows has no signals: the test plugin that ends itself by SIGKILL on Linux
    # calls TerminateProcess with the code 9 there.
    line = re.sub(r"code (\d+) ended the process with exit code 9\b",
                  r"the module's process was ended by SIGKILL in code \1", line)
    for windows_name, signal in CRASH_NAMES.items():
        line = line.replace("(" + windows_name + ")", "(" + signal + ")")
    return line


def verdict(lines):
    last = next((line for line in reversed(lines) if line.strip()), "")
    match = re.search(r"-> (PASS|FAIL)$", last)
    return match.group(1) if match else "no summary (the run ended early)"


def cut_short(lines):
    return [line.strip() for line in lines if "cut short" in line]


def failures(lines):
    stem = module_stem(lines)
    return [normalised(line.strip(), stem) for line in lines if line.startswith("  FAIL  ")]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    linux_lines, linux_code = read_run(sys.argv[1])
    windows_lines, windows_code = read_run(sys.argv[2])
    linux = (linux_code, verdict(linux_lines))
    windows = (windows_code, verdict(windows_lines))
    differences = []
    if linux != windows:
        differences.append("exit code and verdict: Linux %d, %s; Windows %d, %s" % (linux + windows))
    for system, lines in (("Linux", linux_lines), ("Windows", windows_lines)):
        differences += ["the %s run was cut short: %s" % (system, line) for line in cut_short(lines)]
    if "FAIL" in (linux[1], windows[1]) or linux_code != 0 or windows_code != 0:
        linux_failures, windows_failures = failures(linux_lines), failures(windows_lines)
        if linux_failures != windows_failures:
            differences.append("FAIL lines differ:")
            differences += ["  Linux:   " + line for line in linux_failures] or ["  Linux:   none"]
            differences += ["  Windows: " + line for line in windows_failures] or ["  Windows: none"]
    name = os.path.basename(sys.argv[1])
    if differences:
        print("%s: %s" % (name, differences[0]))
        for line in differences[1:]:
            print("  " + line, file=sys.stderr)
        return 1
    print("%s: exit code %d, %s, %d FAIL lines alike" % (name, linux_code, linux[1], len(failures(linux_lines))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
