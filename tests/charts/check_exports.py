#!/usr/bin/env python3
"""End-to-end checks of what zevo-pair draws and exports, read back with real readers: the SVG with an
XML parser, the PNG's header, the workbook with openpyxl against the JSON output, the PDF's text with
pdftotext against the text report. Also: degenerate groups draw, and the commands that need no drawing
load no Qt library. Run with ZEVO_BIN_DIR naming the folder of the built programs."""

import datetime
import json
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import openpyxl

BIN = os.environ.get("ZEVO_BIN_DIR", "")
ZEVO = os.path.join(BIN, "zevo-pair")
GROUPS = os.path.join(BIN, "Groups")
SAMPLES = ["Energy15", "Кофейня", "Laptops"]
KINDS = ["ranking", "importance", "scale", "shares", "experts", "agreement"]
ENV = dict(os.environ, LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8")
for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
    ENV.pop(name, None)


def run(*args, env=None):
    return subprocess.run([ZEVO, *args], env=env or ENV, capture_output=True)


def ok(test, *args):
    result = run(*args)
    test.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
    return result


def results_json(test, group):
    return json.loads(ok(test, "report", group, "--format", "json").stdout)


def write_group(folder, objects, answer_strings):
    """A group folder of answer files, enciphered by zevo-pair itself."""
    os.makedirs(folder)
    n = len(objects)
    for k, answers in enumerate(answer_strings):
        lines = ["01.02.2025", str(k + 1), "Эксперт %d" % (k + 1), "Тема", "", "", "", "", "",
                 str(n), str(n * (n - 1) // 2), *objects, answers]
        plain = os.path.join(folder, "plain.txt")
        with open(plain, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("cp1251"))
        subprocess.run([ZEVO, "encipher", plain, "--output", os.path.join(folder, "E%dPair.cry" % k)],
                       check=True, env=ENV)
        os.remove(plain)


NUMBER_ATTRIBUTES = {"x", "y", "width", "height", "x1", "y1", "x2", "y2", "cx", "cy", "r", "font-size",
                     "stroke-width"}


class SvgCharts(unittest.TestCase):
    def test_every_kind_of_every_sample(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                data = results_json(self, os.path.join(GROUPS, sample))
                n = len(data["objects"])
                m = len(data["experts"])
                for kind in KINDS:
                    with self.subTest(sample=sample, kind=kind):
                        out = os.path.join(tmp, "%s-%s.svg" % (sample, kind))
                        ok(self, "chart", os.path.join(GROUPS, sample), "--kind", kind, "--output", out)
                        root = ET.parse(out).getroot()
                        self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")
                        self.assertEqual((root.get("width"), root.get("height")), ("800", "600"))
                        texts = []
                        for element in root.iter():
                            for name, value in element.attrib.items():
                                if name in NUMBER_ATTRIBUTES:
                                    self.assertTrue(math.isfinite(float(value)), "%s=%s" % (name, value))
                                if name == "points":
                                    for number in re.split("[ ,]", value):
                                        self.assertTrue(math.isfinite(float(number)), value)
                            if element.tag.endswith("text"):
                                texts.append(element.text or "")
                        names = data["experts"] if kind in ("experts", "agreement") else data["objects"]
                        if kind in ("experts", "agreement"):
                            names = [expert["name"] for expert in names]
                        for name in names:
                            self.assertTrue(any(text == name or text.endswith(" " + name) for text in texts),
                                            name)
                        bars = root.findall(".//{http://www.w3.org/2000/svg}rect[@class='bar']")
                        if kind == "scale":
                            self.assertEqual(len(root.findall(".//{http://www.w3.org/2000/svg}circle[@class='point']")), n)
                        expected = {"ranking": n, "importance": 2 * n, "experts": m}
                        if kind in expected:
                            self.assertEqual(len(bars), expected[kind])
                        if kind == "ranking":
                            # In the ranking's printed order, with its scores.
                            labels = [t for t in texts if re.match(r"\d+\. ", t)]
                            self.assertEqual(labels, ["%d. %s" % (k + 1, data["objects"][e["object"]])
                                                      for k, e in enumerate(data["guilford"])])


class StatisticsCharts(unittest.TestCase):
    def test_scale_intervals_and_marked_experts(self):
        with tempfile.TemporaryDirectory() as tmp:
            group = os.path.join(GROUPS, "Кофейня")
            data = json.loads(ok(self, "report", group, "--statistics", "--format", "json").stdout)
            n, m = len(data["objects"]), len(data["experts"])
            ns = "{http://www.w3.org/2000/svg}"
            out = os.path.join(tmp, "scale.svg")
            ok(self, "chart", group, "--kind", "scale", "--statistics", "--output", out)
            root = ET.parse(out).getroot()
            # Each object's interval is a line and two caps.
            self.assertEqual(len(root.findall(".//%sline[@class='interval']" % ns)), 3 * n)
            self.assertIn("Терстоуна–Мостеллера", root.find("%stitle" % ns).text)
            out = os.path.join(tmp, "experts.svg")
            ok(self, "chart", group, "--kind", "experts", "--statistics", "--output", out)
            bars = ET.parse(out).getroot().findall(".//%srect[@class='bar']" % ns)
            self.assertEqual(len(bars), 2 * m)
            hollow = [bar for bar in bars if bar.get("stroke")]
            weak = [e for e in data["statistics"]["consistency"] if e["pValue"] is not None and e["pValue"] > 0.05]
            self.assertEqual(len(hollow), len(weak))


class PngCharts(unittest.TestCase):
    def test_the_asked_size_with_no_display(self):
        with tempfile.TemporaryDirectory() as tmp:
            for kind, size in zip(KINDS, ["800x600", "640x480", "1200x900", "333x777", "1024x768", "200x200"]):
                with self.subTest(kind=kind):
                    out = os.path.join(tmp, kind + ".png")
                    ok(self, "chart", os.path.join(GROUPS, "Energy15"), "--kind", kind, "--output", out,
                       "--size", size)
                    with open(out, "rb") as f:
                        head = f.read(24)
                    self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
                    width, height = struct.unpack(">II", head[16:24])
                    self.assertEqual("%dx%d" % (width, height), size)

    def test_a_refused_chart_leaves_the_file_there(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "kept.png")
            with open(out, "wb") as f:
                f.write(b"earlier")
            result = run("chart", os.path.join(tmp, "missing"), "--kind", "ranking", "--output", out)
            self.assertEqual(result.returncode, 1)
            with open(out, "rb") as f:
                self.assertEqual(f.read(), b"earlier")
            for bad in (["--kind", "pie"], ["--size", "800"], ["--size", "100x100"], ["--output", "x.jpg"]):
                args = {"--kind": "ranking", "--output": out}
                args.update(dict(zip(bad[::2], bad[1::2])))
                flat = [item for pair in args.items() for item in pair]
                self.assertEqual(run("chart", os.path.join(GROUPS, "Кофейня"), *flat).returncode, 2, bad)


def close(a, b):
    # The workbook keeps 16 significant digits, as Excel shows at most 15.
    return a == b or (isinstance(a, float) or isinstance(b, float)) and math.isclose(a, b, rel_tol=1e-15,
                                                                                     abs_tol=1e-300)


def as_date(text):
    """A date cell's value where the text reads as a date, else the text."""
    for form in ("%d.%m.%Y", "%d.%m.%y", "%Y-%m-%d"):
        try:
            return datetime.datetime.strptime(text, form)
        except ValueError:
            pass
    return text


class Workbook(unittest.TestCase):
    def check_column(self, sheet, column, values, first_row=2):
        for k, value in enumerate(values):
            cell = sheet.cell(row=first_row + k, column=column).value
            self.assertTrue(close(cell, value), "%s%d: %r against %r" % (sheet.title, first_row + k, cell, value))

    def test_statistics_sheet_equals_the_json_statistics(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                with self.subTest(sample=sample):
                    group = os.path.join(GROUPS, sample)
                    data = json.loads(ok(self, "report", group, "--statistics", "--format", "json").stdout)
                    statistics = data["statistics"]
                    out = os.path.join(tmp, sample + ".xlsx")
                    ok(self, "report", group, "--statistics", "--format", "xlsx", "--output", out)
                    book = openpyxl.load_workbook(out)
                    self.assertEqual(book.sheetnames[-1], "Статистика")
                    sheet = book["Статистика"]
                    m = len(data["experts"])
                    self.check_column(sheet, 1, [e["name"] for e in data["experts"]])
                    for c, key in enumerate(["circularTriads", "maximum", "zeta", "pValue"]):
                        self.check_column(sheet, 2 + c, [e[key] for e in statistics["consistency"]])
                    for c, key in enumerate(["infit", "outfit"]):
                        self.check_column(sheet, 7 + c, [e[key] for e in statistics["expertFit"]])
                    self.check_column(sheet, 11, [e["tauWithOthers"] for e in statistics["expertFit"]])
                    # A p-value below 0.0001 is a number in a scientific format, not a "0.0000".
                    for r in range(2, 2 + m):
                        cell = sheet.cell(row=r, column=5)
                        if cell.value is not None and cell.value < 0.0001:
                            self.assertEqual(cell.number_format, "0.0E+00")
                        elif cell.value is not None:
                            self.assertEqual(cell.number_format, "0.0000")
                    rows = {sheet.cell(row=r, column=1).value: r for r in range(1, sheet.max_row + 1)}
                    u = rows["Коэффициент согласия u"]
                    for c, key in enumerate(["u", "chiSquare", "df", "pValue"]):
                        self.assertTrue(close(sheet.cell(row=u, column=2 + c).value, statistics["agreement"][key]))
                    w = rows["Конкордация ранжировок W"]
                    for c, key in enumerate(["w", "chiSquare", "df", "pValue"]):
                        self.assertTrue(close(sheet.cell(row=w, column=2 + c).value,
                                              statistics["rankConcordance"][key]))
                    first = rows[data["objects"][0]]
                    self.check_column(sheet, 2, statistics["bradleyTerry"]["abilities"], first)
                    self.check_column(sheet, 3, statistics["bradleyTerry"]["standardErrors"], first)
                    self.check_column(sheet, 4, statistics["bradleyTerry"]["worths"], first)
                    self.check_column(sheet, 5, statistics["thurstoneMosteller"]["abilities"], first)
                    self.check_column(sheet, 6, statistics["thurstoneMosteller"]["standardErrors"], first)
                    intervals = [sheet.cell(row=first + k, column=7).value
                                 for k in range(len(data["objects"]))]
                    self.assertEqual(intervals, [str(a) if a == b else "%d–%d" % (a, b)
                                                 for a, b in statistics["differences"]["rankIntervals"]])
                    self.assertEqual(len(book.sheetnames), 8)
                    self.assertGreater(m, 0)
            # Without --statistics there is no such sheet.
            out = os.path.join(tmp, "plain.xlsx")
            ok(self, "report", os.path.join(GROUPS, "Кофейня"), "--format", "xlsx", "--output", out)
            self.assertNotIn("Статистика", openpyxl.load_workbook(out).sheetnames)

    def test_cells_equal_the_json_values(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                with self.subTest(sample=sample):
                    group = os.path.join(GROUPS, sample)
                    data = results_json(self, group)
                    out = os.path.join(tmp, sample + ".xlsx")
                    ok(self, "report", group, "--format", "xlsx", "--output", out)
                    book = openpyxl.load_workbook(out)
                    self.assertEqual(book.sheetnames, ["Эксперты и объекты", "Баллы", "Гилфорд", "Доли",
                                                       "Вероятностная модель", "Важность", "Компетентность"])
                    for sheet in book:
                        self.assertIsNotNone(sheet.freeze_panes, sheet.title)
                        self.assertTrue(sheet["A1"].font.b, sheet.title)
                    objects, experts = data["objects"], data["experts"]
                    n, m = len(objects), len(experts)

                    first = book["Эксперты и объекты"]
                    self.assertEqual(first["B1"].value, data["group"])
                    self.assertTrue(re.match(r"\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d$", first["B2"].value))
                    self.assertEqual(first["B3"].value, data["outlierFactor"])
                    self.assertTrue(close(first["B4"].value, data["concordance"]))
                    self.check_column(first, 2, [e["name"] for e in experts], 7)
                    self.check_column(first, 3, [e["code"] for e in experts], 7)
                    # The dates are date cells shown as the files write them.
                    self.check_column(first, 4, [as_date(e["date"]) for e in experts], 7)
                    self.assertEqual(first["D7"].number_format, "dd.mm.yyyy")
                    self.check_column(first, 7, objects, 7)

                    scores, table = data["scores"], book["Баллы"]
                    self.assertEqual([table.cell(row=1, column=2 + e).value for e in range(m)],
                                     [e["name"] for e in experts])
                    self.check_column(table, 1, objects)
                    for e in range(m):
                        self.check_column(table, 2 + e, [scores["points"][e][k] for k in range(n)])
                        for k in range(n):
                            cell = table.cell(row=2 + k, column=2 + e)
                            marked = bool(cell.font.b) and cell.fill.fgColor.rgb not in (None, "00000000")
                            self.assertEqual(marked, scores["outliers"][e][k], cell.coordinate)
                    figures = ["totals", "means", "variationPercent", "sd", "ranks", "percent", "percentShare"]
                    for c, key in enumerate(figures):
                        self.check_column(table, 2 + m + c, scores[key])
                    self.assertEqual(table.cell(row=2, column=3 + m).number_format, "0.0")
                    self.assertEqual([table.cell(row=2 + n, column=2 + e).value for e in range(m)],
                                     scores["circularTriads"])

                    guilford = book["Гилфорд"]
                    self.check_column(guilford, 1, list(range(1, n + 1)))
                    self.check_column(guilford, 2, [objects[e["object"]] for e in data["guilford"]])
                    self.check_column(guilford, 3, [e["score"] for e in data["guilford"]])

                    shares = book["Доли"]
                    for i in range(n):
                        self.check_column(shares, 2 + i, [data["shares"][j][i] for j in range(n)])
                    # Which way the matrix reads, in words, below it and in the JSON.
                    caption = "строка — предпочтённый объект, столбец — тот, кому предпочли"
                    self.assertEqual(shares.cell(row=n + 3, column=1).value, f"Доля экспертов: {caption}.")
                    self.assertEqual(data["sharesCaption"], caption)

                    model = book["Вероятностная модель"]
                    for c, key in enumerate(["means", "relativeMeans", "real", "relativeWeights"]):
                        self.check_column(model, 2 + c, data["probabilistic"][key])

                    importance = book["Важность"]
                    self.check_column(importance, 2, data["importance"]["coefficients"])
                    self.assertEqual(importance.cell(row=n + 4, column=2).value, data["importance"]["power"])

                    competence = book["Компетентность"]
                    self.check_column(competence, 2, data["competence"]["equalMeans"])
                    self.check_column(competence, 3, data["competence"]["weightedMeans"])
                    self.check_column(competence, 6, data["competence"]["competences"])


def normal(line):
    return re.sub(r"\d\d:\d\d:\d\d", "TIME", " ".join(line.split()))


class Pdf(unittest.TestCase):
    def test_the_text_holds_every_report_line_and_a_page_per_chart(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                with self.subTest(sample=sample):
                    group = os.path.join(GROUPS, sample)
                    out = os.path.join(tmp, sample + ".pdf")
                    ok(self, "report", group, "--format", "pdf", "--output", out)
                    report = ok(self, "report", group).stdout.decode().split("\n")
                    text = subprocess.run(["pdftotext", "-layout", out, "-"], capture_output=True,
                                          check=True).stdout.decode()
                    pages = text.split("\f")
                    shown = {normal(line) for line in text.split("\n")}
                    for line in report:
                        if line.strip():
                            self.assertIn(normal(line), shown)
                    info = subprocess.run(["pdfinfo", out], capture_output=True, check=True).stdout.decode()
                    self.assertIn("A4", info)
                    page_count = int(re.search(r"Pages:\s+(\d+)", info).group(1))
                    self.assertGreaterEqual(page_count, len(KINDS) + 1)
                    for k, page in enumerate(pages[:page_count]):
                        self.assertIn("группа " + sample, page)
                        self.assertIn("Страница %d из %d" % (k + 1, page_count), page)
                    self.assertIn("Ранжирование объектов по формуле Дж. Гилфорда", pages[page_count - 6])


class DegenerateGroups(unittest.TestCase):
    def test_draw_and_export_without_error(self):
        groups = {
            "two objects": (["Первый", "Второй"], ["1", "0", "1"]),
            "one wins everything": (["Победитель", "Б", "В", "Г"], ["111111", "111100", "111001"]),
            "all experts alike": (["Альфа", "Бета", "Гамма"], ["101", "101", "101", "101"]),
            "one expert": (["Альфа", "Бета", "Гамма"], ["110"]),
        }
        with tempfile.TemporaryDirectory() as tmp:
            for name, (objects, answers) in groups.items():
                folder = os.path.join(tmp, name.replace(" ", "_"))
                write_group(folder, objects, answers)
                for kind in KINDS:
                    for extension in ("svg", "png"):
                        with self.subTest(group=name, kind=kind, extension=extension):
                            ok(self, "chart", folder, "--kind", kind, "--output",
                               os.path.join(tmp, "%s-%s.%s" % (os.path.basename(folder), kind, extension)))
                for extension in ("xlsx", "pdf"):
                    with self.subTest(group=name, extension=extension):
                        ok(self, "report", folder, "--format", extension, "--output",
                           os.path.join(tmp, "%s.%s" % (os.path.basename(folder), extension)))


class QtFreeCommands(unittest.TestCase):
    """The dynamic loader names every library it initialises (LD_DEBUG=libs), dlopen()ed ones too."""

    def loaded(self, *args):
        env = dict(ENV, LD_DEBUG="libs")
        result = subprocess.run([ZEVO, *args], env=env, capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace")[-2000:])
        return re.findall(r"calling init: (\S+)", result.stderr.decode(errors="replace"))

    def test_report_and_the_file_tools_load_no_qt(self):
        with tempfile.TemporaryDirectory() as tmp:
            group = os.path.join(GROUPS, "Кофейня")
            answer = os.path.join(group, "ВасильевPair.cry")
            plain = os.path.join(tmp, "plain")
            commands = [
                ["report", group],
                ["report", group, "--format", "json"],
                ["report", group, "--format", "xlsx", "--output", os.path.join(tmp, "r.xlsx")],
                ["decipher", answer, "--output", plain],
                ["encipher", plain, "--output", os.path.join(tmp, "again.cry")],
                ["pack", group, "--output", os.path.join(tmp, "group.cry")],
                ["chart", group, "--kind", "shares", "--output", os.path.join(tmp, "c.svg")],
            ]
            for command in commands:
                with self.subTest(command=command[0:3]):
                    libraries = self.loaded(*command)
                    self.assertTrue(any("libc.so" in lib for lib in libraries), libraries)
                    self.assertFalse([lib for lib in libraries if "libQt" in lib])

    def test_the_drawing_program_is_what_loads_qt(self):
        with tempfile.TemporaryDirectory() as tmp:
            libraries = self.loaded("chart", os.path.join(GROUPS, "Кофейня"), "--kind", "ranking", "--output",
                                    os.path.join(tmp, "c.png"))
            self.assertTrue([lib for lib in libraries if "libQt6Gui" in lib])


if __name__ == "__main__":
    unittest.main(verbosity=1)
