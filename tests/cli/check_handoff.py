#!/usr/bin/env python3
"""The hand-off formats taken to the programs they go to next: the RTF report into LibreOffice Writer,
the result tables into pandas and R, the workbook's page setup into openpyxl and LibreOffice Calc, the
export's separator and encoding into zevo-pair's own import and pandas; and a group named without a
path from another folder with the user folders of a fresh home. Run with ZEVO_BIN_DIR naming the folder
of the built programs; a reader that is missing skips its test with a message."""

import csv
import io
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN = os.environ.get("ZEVO_BIN_DIR", "")
ZEVO = os.path.join(BIN, "zevo-pair")
GROUPS = os.path.join(BIN, "Groups")
SAMPLES = ["Energy15", "Кофейня", "Laptops"]
ENV = dict(os.environ, LANG="ru_RU.UTF-8", LC_ALL="ru_RU.UTF-8")
SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")
RSCRIPT = shutil.which("Rscript")
try:
    import pandas
except ImportError:
    pandas = None
try:
    import openpyxl
except ImportError:
    openpyxl = None


def ok(test, *args, env=None, cwd=None):
    result = subprocess.run([ZEVO, *args], env=env or ENV, capture_output=True, cwd=cwd)
    test.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
    return result


def convert(test, tmp, source, target):
    """LibreOffice headless, with a profile of its own so that it never meets a running instance."""
    profile = "file://" + os.path.join(tmp, "profile")
    out = os.path.join(tmp, "converted")
    result = subprocess.run([SOFFICE, "-env:UserInstallation=" + profile, "--headless", "--convert-to", target,
                             "--outdir", out, source], capture_output=True, timeout=240)
    test.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
    name = os.path.splitext(os.path.basename(source))[0] + "." + target.split(":")[0]
    return os.path.join(out, name)


def pdf_pages(path):
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    return int(next(line.split()[1] for line in info.splitlines() if line.startswith("Pages:")))


@unittest.skipUnless(SOFFICE, "LibreOffice is not installed (Debian: libreoffice-writer-nogui)")
class RtfInWriter(unittest.TestCase):
    def test_writer_reads_the_report_lines_of_every_sample(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                for extra in ([], ["--statistics"]):
                    with self.subTest(sample=sample, options=extra):
                        group = os.path.join(GROUPS, sample)
                        rtf = os.path.join(tmp, sample + ".rtf")
                        ok(self, "report", group, *extra, "--format", "rtf", "--output", rtf)
                        text = ok(self, "report", group, *extra).stdout.decode()
                        converted = convert(self, tmp, rtf, "txt:Text (encoded):UTF8")
                        with open(converted, encoding="utf-8-sig") as f:
                            lines = f.read().replace("\r\n", "\n").split("\n")
                        expected = text.split("\n")
                        # The same report apart from the header's time, which moves between the two runs.
                        self.assertEqual(len(lines), len(expected))
                        for k, (got, want) in enumerate(zip(lines, expected)):
                            if k > 2:
                                self.assertEqual(got, want, "line %d" % (k + 1))

    def test_the_pdf_of_it_has_header_footer_and_unwrapped_lines(self):
        """Each report line is one line on paper (nothing wraps), under the page header, above the number."""
        def normal(line):
            return re.sub(r"\d\d:\d\d:\d\d", "TIME", " ".join(line.split()))

        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                with self.subTest(sample=sample):
                    group = os.path.join(GROUPS, sample)
                    rtf = os.path.join(tmp, sample + ".rtf")
                    ok(self, "report", group, "--statistics", "--format", "rtf", "--output", rtf)
                    report = ok(self, "report", group, "--statistics").stdout.decode()
                    pdf = convert(self, tmp, rtf, "pdf")
                    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                                          check=True).stdout
                    pages = text.split("\f")[:-1]
                    self.assertGreater(len(pages), 1)
                    body = []
                    for number, page in enumerate(pages, 1):
                        lines = [line for line in page.splitlines() if line.strip()]
                        self.assertIn("группа " + sample + " · ", lines[0])
                        self.assertEqual(lines[-1].strip(), str(number))
                        body += [normal(line) for line in lines[1:-1]]
                    self.assertEqual(body, [normal(line) for line in report.split("\n") if line.strip()])
                    if os.environ.get("ZEVO_SCREENSHOT_DIR"):
                        subprocess.run(["pdftoppm", "-png", "-r", "70", "-f", "1", "-l", "2", pdf,
                                        os.path.join(os.environ["ZEVO_SCREENSHOT_DIR"], "report-rtf-" + sample)],
                                       check=True)


def json_results(test, group, *extra):
    return json.loads(ok(test, "report", group, *extra, "--format", "json").stdout)


OBJECT_COLUMNS = ["index", "name", "total_points", "mean", "sd", "variation_percent", "rank", "guilford_rank",
                  "guilford_score", "model_mean", "model_relative_mean", "model_real", "model_relative_weight",
                  "importance", "equal_weighted_mean", "competence_weighted_mean"]
STATISTICS_OBJECT_COLUMNS = ["bradley_terry_ability", "bradley_terry_se", "thurstone_mosteller_ability",
                             "thurstone_mosteller_se", "rank_interval_low", "rank_interval_high"]
STATISTICS_EXPERT_COLUMNS = ["zeta", "p_value", "infit", "outfit", "misfit", "modal_agreement", "tau_with_others"]


def expected_objects(data):
    """The objects table as the JSON holds it: column -> values."""
    n = len(data["objects"])
    scores, model = data["scores"], data["probabilistic"]
    place = {entry["object"]: (r + 1, entry["score"]) for r, entry in enumerate(data["guilford"])}
    columns = {"index": list(range(1, n + 1)), "name": data["objects"], "total_points": scores["totals"],
               "mean": scores["means"], "sd": scores["sd"], "variation_percent": scores["variationPercent"],
               "rank": scores["ranks"], "guilford_rank": [place[k][0] for k in range(n)],
               "guilford_score": [place[k][1] for k in range(n)], "model_mean": model["means"],
               "model_relative_mean": model["relativeMeans"], "model_real": model["real"],
               "model_relative_weight": model["relativeWeights"],
               "importance": data["importance"]["coefficients"],
               "equal_weighted_mean": data["competence"]["equalMeans"],
               "competence_weighted_mean": data["competence"]["weightedMeans"]}
    if "statistics" in data:
        for prefix, key in (("bradley_terry", "bradleyTerry"), ("thurstone_mosteller", "thurstoneMosteller")):
            columns[prefix + "_ability"] = data["statistics"][key]["abilities"]
            columns[prefix + "_se"] = data["statistics"][key]["standardErrors"]
        differences = data["statistics"]["differences"]
        intervals = differences["rankIntervals"] if differences else [[None, None]] * n
        columns["rank_interval_low"] = [best for best, _ in intervals]
        columns["rank_interval_high"] = [worst for _, worst in intervals]
    return columns


def expected_experts(data):
    experts = data["experts"]
    m, n = len(experts), len(data["objects"])
    columns = {"index": list(range(1, m + 1)), "name": [e["name"] for e in experts],
               "code": [e["code"] for e in experts], "date": [e["date"] for e in experts]}
    for k in range(n):
        columns["points_%d" % (k + 1)] = [data["scores"]["points"][e][k] for e in range(m)]
    columns["circular_triads"] = data["scores"]["circularTriads"]
    columns["competence"] = data["competence"]["competences"]
    if "statistics" in data:
        consistency = data["statistics"]["consistency"]
        columns["classical_circular_triads"] = [c["circularTriads"] for c in consistency]
        columns["zeta"] = [c["zeta"] for c in consistency]
        columns["p_value"] = [c["pValue"] for c in consistency]
        fit = data["statistics"]["expertFit"] or [{}] * m
        for column, key in (("infit", "infit"), ("outfit", "outfit"), ("misfit", "misfit"),
                            ("modal_agreement", "modalAgreement"), ("tau_with_others", "tauWithOthers")):
            columns[column] = [figures.get(key) for figures in fit]
    return columns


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


class Tables(unittest.TestCase):
    def check_frame(self, columns, got, expected):
        """`got`: column -> values as a reader gave them; numbers exactly the JSON's doubles, a boolean as
        the reader's own (pandas's True, R's TRUE), an absent figure as the reader's missing value."""
        self.assertEqual(list(got), columns)
        for name, values in expected.items():
            self.assertEqual(len(got[name]), len(values), name)
            for a, b in zip(got[name], values):
                if b is None:
                    self.assertTrue(a is None or (isinstance(a, float) and math.isnan(a)), (name, a))
                elif isinstance(b, bool):
                    self.assertIn(str(a), (str(b), str(b).upper()), name)
                elif isinstance(b, float) or isinstance(a, float):
                    self.assertEqual(float(a), float(b), name)
                else:
                    self.assertEqual(str(a), str(b), name)

    def tables(self, tmp):
        """Every sample, table and option: (label, file, expected columns, expected values). Besides the
        samples, two experts, whose majority share is absent (it needs three)."""
        groups = [(sample, os.path.join(GROUPS, sample)) for sample in SAMPLES]
        groups.append(("Tea", os.path.join(tmp, "Tea")))
        write_group(groups[-1][1], ["Green", "Black", "Oolong"], ["110", "100"])
        for sample, group in groups:
            for extra in ([], ["--statistics"]):
                data = json_results(self, group, *extra)
                for table, expected in (("objects", expected_objects(data)), ("experts", expected_experts(data))):
                    for dialect in ([], ["--separator", ";", "--encoding", "windows-1251"]):
                        path = os.path.join(tmp, "%s-%s-%d-%d.csv" % (sample, table, len(extra), len(dialect)))
                        ok(self, "report", group, *extra, "--format", "csv", "--table", table, *dialect,
                           "--output", path)
                        columns = list(OBJECT_COLUMNS) if table == "objects" else (
                            ["index", "name", "code", "date"] + ["points_%d" % (k + 1) for k in range(len(data["objects"]))]
                            + ["circular_triads", "classical_circular_triads", "competence"])
                        if extra:
                            columns += STATISTICS_OBJECT_COLUMNS if table == "objects" else STATISTICS_EXPERT_COLUMNS
                        yield (sample, table, extra, dialect), path, columns, expected

    @unittest.skipUnless(pandas, "pandas is not installed (Debian: python3-pandas)")
    def test_pandas_reads_both_tables_of_every_sample(self):
        with tempfile.TemporaryDirectory() as tmp:
            for label, path, columns, expected in self.tables(tmp):
                with self.subTest(label=label):
                    semicolon = ";" in label[3]
                    frame = pandas.read_csv(path, sep=";" if semicolon else ",",
                                            encoding="cp1251" if semicolon else "utf-8", float_precision="round_trip")
                    self.check_frame(columns, {c: frame[c].tolist() for c in frame.columns}, expected)

    @unittest.skipUnless(RSCRIPT, "R is not installed (Debian: r-base-core)")
    def test_r_reads_both_tables_of_every_sample(self):
        # As a user would: read.csv with no options, read.csv2 with the decimal point and the encoding.
        script = ('args <- commandArgs(TRUE); d <- if (args[2] == ";") read.csv2(args[1], dec = ".", '
                  'fileEncoding = "CP1251") else read.csv(args[1]); '
                  'for (n in names(d)) cat(n, "\\t", paste(if (is.numeric(d[[n]])) sprintf("%.17g", d[[n]]) '
                  'else d[[n]], collapse = "\\t"), "\\n", sep = "")')
        with tempfile.TemporaryDirectory() as tmp:
            for label, path, columns, expected in self.tables(tmp):
                with self.subTest(label=label):
                    separator = ";" if ";" in label[3] else ","
                    result = subprocess.run([RSCRIPT, "-e", script, path, separator], capture_output=True,
                                            env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
                    self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
                    got = {}
                    for line in result.stdout.decode().splitlines():
                        name, *values = line.split("\t")
                        got[name] = [None if v == "NA" else v for v in values]
                    for name, values in expected.items():
                        present = [v for v in values if v is not None]
                        if present and isinstance(present[0], (int, float)) and not isinstance(present[0], bool):
                            got[name] = [None if v is None else float(v) for v in got[name]]
                            expected[name] = [None if v is None else float(v) for v in values]
                    self.check_frame(columns, got, expected)

    def test_to_standard_output_without_a_byte_order_mark(self):
        result = ok(self, "report", os.path.join(GROUPS, "Кофейня"), "--format", "csv")
        self.assertTrue(result.stdout.startswith(b"index,name,total_points,"))
        rows = list(csv.reader(io.StringIO(result.stdout.decode())))
        self.assertEqual(len(rows), 7)

    def test_table_options_go_with_csv_only(self):
        for args in (["--table", "experts"], ["--format", "csv", "--table", "judges"],
                     ["--format", "csv", "--separator", "|"], ["--format", "csv", "--encoding", "koi8-r"],
                     ["--format", "json", "--separator", ";"]):
            with self.subTest(args=args):
                result = subprocess.run([ZEVO, "report", os.path.join(GROUPS, "Laptops"), *args], env=ENV,
                                        capture_output=True)
                self.assertEqual(result.returncode, 2, result.stderr)


class ScaleTable(unittest.TestCase):
    """`scale --format csv` of judgements with ties and pairs left out, read as a user reads it: the rank
    intervals and the objects each is surely ahead of as the JSON gives them."""
    PANEL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "analysis", "reference", "forty.csv")

    def expected(self):
        data = json.loads(ok(self, "scale", self.PANEL, "--model", "bt", "--format", "json").stdout)
        d = data["differences"]
        return data, [b for b, _ in d["rankIntervals"]], [w for _, w in d["rankIntervals"]], [
            " ".join(str(j + 1) for j in ahead) for ahead in d["surelyAhead"]]

    @unittest.skipUnless(pandas, "pandas is not installed (Debian: python3-pandas)")
    def test_pandas(self):
        data, best, worst, ahead = self.expected()
        frame = pandas.read_csv(io.BytesIO(ok(self, "scale", self.PANEL, "--model", "bt", "--format", "csv").stdout),
                                encoding="utf-8-sig", keep_default_na=False, float_precision="round_trip",
                                dtype={"surely_ahead": str})
        self.assertEqual(list(frame.columns)[-3:], ["rank_best", "rank_worst", "surely_ahead"])
        self.assertEqual(frame["ability"].tolist(), data["abilities"])
        self.assertEqual(frame["rank_best"].tolist(), best)
        self.assertEqual(frame["rank_worst"].tolist(), worst)
        self.assertEqual(frame["surely_ahead"].tolist(), ahead)
        self.assertTrue(any(ahead) and any(b > 1 for b in best))

    @unittest.skipUnless(RSCRIPT, "R is not installed (Debian: r-base-core)")
    def test_r(self):
        data, best, worst, ahead = self.expected()
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "scale.csv")
            ok(self, "scale", self.PANEL, "--model", "bt", "--format", "csv", "--output", path)
            script = ('d <- read.csv(commandArgs(TRUE)[1], fileEncoding = "UTF-8-BOM", colClasses = c(surely_ahead = '
                      '"character")); cat(d$rank_best, sep = " "); cat("\\n"); cat(d$rank_worst, sep = " "); '
                      'cat("\\n"); cat(d$surely_ahead, sep = "|"); cat("\\n")')
            result = subprocess.run([RSCRIPT, "-e", script, path], capture_output=True,
                                    env=dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8"))
            self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
            lines = result.stdout.decode().split("\n")
            self.assertEqual([int(v) for v in lines[0].split()], best)
            self.assertEqual([int(v) for v in lines[1].split()], worst)
            self.assertEqual(lines[2].split("|"), ahead)


class ExportDialect(unittest.TestCase):
    def test_semicolons_in_windows_1251_import_back_as_the_same_group(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                with self.subTest(sample=sample):
                    group = os.path.join(GROUPS, sample)
                    path = os.path.join(tmp, sample + ".csv")
                    ok(self, "export", group, "--output", path, "--separator", ";", "--encoding", "windows-1251")
                    with open(path, "rb") as f:
                        raw = f.read()
                    self.assertTrue(raw.startswith(b"expert;code;date;first;second;winner\r\n"))
                    raw.decode("cp1251")
                    back = os.path.join(tmp, sample + "-back")
                    ok(self, "import", path, "--output-dir", back)
                    self.assertEqual(json_results(self, back), json_results(self, group) | {"group": sample + "-back"})
                    if pandas:
                        frame = pandas.read_csv(path, sep=";", encoding="cp1251")
                        self.assertEqual(list(frame.columns), ["expert", "code", "date", "first", "second", "winner"])


@unittest.skipUnless(openpyxl, "openpyxl is not installed (Debian: python3-openpyxl)")
class WorkbookPrint(unittest.TestCase):
    def test_every_sheet_is_set_up_for_paper(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                with self.subTest(sample=sample):
                    path = os.path.join(tmp, sample + ".xlsx")
                    ok(self, "report", os.path.join(GROUPS, sample), "--statistics", "--format", "xlsx",
                       "--output", path)
                    book = openpyxl.load_workbook(path)
                    for sheet in book:
                        setup = sheet.page_setup
                        self.assertEqual(setup.orientation, "landscape", sheet.title)
                        self.assertEqual(setup.paperSize, 9, sheet.title)
                        self.assertTrue(sheet.sheet_properties.pageSetUpPr.fitToPage, sheet.title)
                        self.assertIn(setup.fitToWidth, (None, 1), sheet.title)  # absent means 1
                        self.assertEqual(setup.fitToHeight, 0, sheet.title)
                        self.assertIsNotNone(sheet.print_title_rows, sheet.title)
                        self.assertIn(sample, sheet.oddHeader.left.text)
                        self.assertIn("&P", sheet.oddFooter.center.text)
                    for title in ("Баллы", "Доли", "Вероятностная модель"):
                        self.assertEqual(book[title].print_title_cols, "$A:$A")
                    first = book["Эксперты и объекты"]
                    self.assertEqual(first.print_title_rows, "$6:$6")
                    for row in range(7, first.max_row + 1):
                        cell = first.cell(row=row, column=4)
                        if cell.value is not None:
                            self.assertEqual(cell.number_format, "dd.mm.yyyy")
                            self.assertEqual(cell.is_date, True)

    def test_no_header_mixes_latin_and_cyrillic_letters(self):
        def script(ch):
            if "a" <= ch.lower() <= "z":
                return "latin"
            if "\u0400" <= ch <= "\u04ff":
                return "cyrillic"
            return None

        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "e.xlsx")
            ok(self, "report", os.path.join(GROUPS, "Кофейня"), "--statistics", "--format", "xlsx", "--output", path)
            book = openpyxl.load_workbook(path)
            for sheet in book:
                for row in sheet.iter_rows():
                    for cell in row:
                        if cell.font.b and isinstance(cell.value, str):
                            for word in cell.value.replace(":", " ").split():
                                scripts = {script(ch) for ch in word} - {None}
                                self.assertLessEqual(len(scripts), 1, "%s!%s: %r" % (sheet.title, cell.coordinate,
                                                                                    cell.value))
            self.assertEqual(book["Вероятностная модель"]["B1"].value, "Средние")

    @unittest.skipUnless(SOFFICE and shutil.which("pdfinfo"),
                         "LibreOffice Calc or poppler-utils is not installed (Debian: libreoffice-calc-nogui)")
    def test_libreoffice_prints_every_sheet_one_page_wide(self):
        with tempfile.TemporaryDirectory() as tmp:
            for sample in SAMPLES:
                with self.subTest(sample=sample):
                    path = os.path.join(tmp, sample + ".xlsx")
                    ok(self, "report", os.path.join(GROUPS, sample), "--statistics", "--format", "xlsx",
                       "--output", path)
                    pdf = convert(self, tmp, path, "pdf")
                    # Each of these sheets is a page tall: so one page per sheet means one page wide.
                    self.assertEqual(pdf_pages(pdf), 8)
                    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                                          check=True).stdout
                    for number, page in enumerate(text.split("\f")[:-1], 1):
                        self.assertIn("Группа " + sample, page)
                        self.assertIn("Страница %d из 8" % number, page)


class GroupNames(unittest.TestCase):
    def test_a_group_name_from_another_folder_with_a_fresh_home(self):
        with tempfile.TemporaryDirectory() as tmp:
            # An installed layout: the program with the samples under share/, no folders beside it.
            program = os.path.join(tmp, "usr", "bin")
            os.makedirs(program)
            shutil.copy(ZEVO, program)
            examples = os.path.join(tmp, "usr", "share", "zevo-pair", "examples")
            shutil.copytree(os.path.join(BIN, "Groups"), os.path.join(examples, "Groups"))
            shutil.copytree(os.path.join(BIN, "Data"), os.path.join(examples, "Data"))
            home = os.path.join(tmp, "home")
            elsewhere = os.path.join(tmp, "elsewhere")
            os.makedirs(home)
            os.makedirs(elsewhere)
            env = dict(ENV, HOME=home, LC_ALL="C.UTF-8", LANG="C.UTF-8")
            env.pop("XDG_CONFIG_HOME", None)
            zevo = os.path.join(program, "zevo-pair")
            result = subprocess.run([zevo, "report", "Energy15"], cwd=elsewhere, env=env, capture_output=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn(b"Energy15", result.stdout)
            groups = os.path.join(home, "Documents", "ZEVO-Pair", "Groups", "Energy15")
            self.assertIn(('using the group folder "%s" for "Energy15"' % groups).encode(), result.stderr)
            # Without its group folder, a name is the group data file of the Data folder.
            shutil.rmtree(os.path.join(home, "Documents", "ZEVO-Pair", "Groups", "Laptops"))
            result = subprocess.run([zevo, "export", "Laptops", "--output", "x.csv"], cwd=elsewhere, env=env,
                                    capture_output=True)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn(b"using the group data file", result.stderr)
            self.assertTrue(os.path.exists(os.path.join(elsewhere, "x.csv")))
            result = subprocess.run([zevo, "report", "NoSuchGroup"], cwd=elsewhere, env=env, capture_output=True)
            self.assertEqual(result.returncode, 1)
            message = result.stderr.decode()
            for place in ("NoSuchGroup", os.path.join(home, "Documents", "ZEVO-Pair", "Groups", "NoSuchGroup"),
                          os.path.join(home, "Documents", "ZEVO-Pair", "Data", "NoSuchGroup.cry")):
                self.assertIn(place, message)
            # A path with a folder separator is taken as it is.
            result = subprocess.run([zevo, "report", "./Energy15"], cwd=elsewhere, env=env, capture_output=True)
            self.assertEqual(result.returncode, 1)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], *sys.argv[1:]], verbosity=2)
