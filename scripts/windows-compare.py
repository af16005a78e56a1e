#!/usr/bin/python3
"""Compares what zevo-pair.exe makes under Wine with what the Linux zevo-pair makes, for the three
sample groups: every cell of the workbook (but the time it was made), the PDF's text (but the report's
date line), and the PNG chart's size. Also: zevo-pair.exe speaks Russian under a Russian locale.

    windows-compare.py LINUX_BIN WINDOWS_BIN WINE

Prints one line per comparison; exits 1 when any differs."""

import os
import re
import struct
import subprocess
import sys
import tempfile

import openpyxl

SAMPLES = ["Energy15", "Кофейня", "Laptops"]
LINUX_BIN, WINDOWS_BIN, WINE = sys.argv[1:4]
BASE_ENV = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}


def linux(*args, lang="ru_RU.UTF-8"):
    env = dict(BASE_ENV, LANG=lang, LC_ALL="")
    return subprocess.run([os.path.join(LINUX_BIN, "zevo-pair"), *args], env=env, capture_output=True,
                          timeout=300)


def windows(*args, lang="ru_RU.UTF-8"):
    # Wine reads arguments in the character set of LC_CTYPE; the program takes its locale from LANG.
    env = dict(BASE_ENV, LANG=lang, LC_ALL="", LC_CTYPE="C.UTF-8")
    return subprocess.run([WINE, os.path.join(WINDOWS_BIN, "zevo-pair.exe"), *args], env=env,
                          capture_output=True, timeout=300, cwd=WINDOWS_BIN)


def made(result, what):
    if result.returncode != 0:
        raise RuntimeError("%s failed: %s" % (what, result.stderr.decode(errors="replace")))


def cells(path):
    book = openpyxl.load_workbook(path)
    values = {}
    for sheet in book:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    values[(sheet.title, cell.coordinate)] = cell.value
    # When the workbook was made.
    values.pop(("Эксперты и объекты", "B2"), None)
    return values


def pdf_text(path):
    """The words of each line and the number of pages. The glyphs' positions differ by fractions of a
    character (FreeType's hinting through fontconfig on Linux, without it on Windows), which moves
    pdftotext's columns by a space here and there; the words and their order may not differ."""
    text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, check=True).stdout.decode()
    lines = [" ".join(line.split()) for line in text.splitlines()]
    info = subprocess.run(["pdfinfo", path], capture_output=True, check=True).stdout.decode()
    pages = re.search(r"^Pages:\s+(\d+)", info, re.M).group(1)
    # When the report was made.
    words = "\n".join(lines)
    words = re.sub(r"Дата: \S+ \S+", "Дата:", words)
    words = re.sub(r"· \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d", "·", words)
    return "pages %s\n%s" % (pages, words)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return "%dx%d" % struct.unpack(">II", head[16:24])


def compare(sample, tmp):
    group_linux = os.path.join(LINUX_BIN, "Groups", sample)
    group_windows = os.path.join("Groups", sample)
    failures = []
    out = {side: os.path.join(tmp, "%s-%s" % (sample, side)) for side in ("linux", "windows")}
    made(linux("report", group_linux, "--format", "xlsx", "--output", out["linux"] + ".xlsx"), "Linux xlsx")
    made(windows("report", group_windows, "--format", "xlsx", "--output", "Z:" + out["windows"] + ".xlsx"),
         "Windows xlsx")
    a, b = cells(out["linux"] + ".xlsx"), cells(out["windows"] + ".xlsx")
    if a != b:
        different = sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))[:5]
        failures.append("workbook cells differ: %s" % ", ".join("%s!%s" % k for k in different))
    print("%s: workbook, %d cells %s" % (sample, len(a), "equal" if a == b else "DIFFERENT"))

    made(linux("report", group_linux, "--format", "pdf", "--output", out["linux"] + ".pdf"), "Linux pdf")
    made(windows("report", group_windows, "--format", "pdf", "--output", "Z:" + out["windows"] + ".pdf"),
         "Windows pdf")
    a, b = pdf_text(out["linux"] + ".pdf"), pdf_text(out["windows"] + ".pdf")
    if a != b:
        failures.append("PDF text differs")
    if a != b:
        import difflib
        sys.stderr.writelines(list(difflib.unified_diff(a.splitlines(True), b.splitlines(True), "linux", "windows"))[:20])
    print("%s: PDF, %s, %d characters of text %s" % (sample, a.split("\n", 1)[0], len(a),
                                                    "equal" if a == b else "DIFFERENT"))

    size = "640x480"
    made(windows("chart", group_windows, "--kind", "ranking", "--size", size, "--output",
                 "Z:" + out["windows"] + ".png"), "Windows png")
    got = png_size(out["windows"] + ".png")
    if got != size:
        failures.append("PNG chart is %s, not %s" % (got, size))
    print("%s: PNG chart %s (asked %s)" % (sample, got, size))
    return failures


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        for sample in SAMPLES:
            try:
                failures += ["%s: %s" % (sample, f) for f in compare(sample, tmp)]
            except RuntimeError as error:
                failures.append("%s: %s" % (sample, error))
    russian = windows("report", "no such group").stderr.decode(errors="replace").replace("\r", "")
    print("Russian message of zevo-pair.exe: " + russian.strip())
    if "нет такого файла или папки" not in russian:
        failures.append("zevo-pair.exe did not answer in Russian: %r" % russian)
    for failure in failures:
        print("DIFFERENT: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
