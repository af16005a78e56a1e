#!/usr/bin/env python3
"""zevo-pair killed part way, and a drawing program that misbehaves.

    kills_and_drawing.py BIN_DIR imports|temporaries|batch|drawing|drawing-time

BIN_DIR holds the built zevo-pair, zevo-pair-render and the sample groups. Signals are injected with
strace at the system calls that put an import or a replaced file in place; the drawing program is
swapped for small shell scripts in a copy of the program's folder.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

BIN = os.path.abspath(sys.argv[1])
ZEVO = os.path.join(BIN, "zevo-pair")
FAILURES = []


def check(ok, what):
    if not ok:
        FAILURES.append(what)
        print("FAIL:", what, file=sys.stderr)


def run(args, timeout=600, **kwargs):
    env = dict(os.environ, LC_ALL="C", LANG="C", ASAN_OPTIONS="detect_leaks=0")
    return subprocess.run(args, capture_output=True, timeout=timeout, env=env, **kwargs)


def under_signal(syscalls, signal, when, args):
    return run(["strace", "-f", "-qq", "-o", "/dev/null", "-e",
                f"inject={syscalls}:signal={signal}:when={when}", ZEVO] + args)


def leftovers(folder):
    return sorted(name for name in os.listdir(folder) if name.startswith(".zp-"))


def imports(work):
    csv = os.path.join(work, "big.csv")
    check(run([ZEVO, "export", os.path.join(BIN, "Groups", "Energy15"), "--output", csv]).returncode == 0,
          "export of Energy15")
    whole = run([ZEVO, "report", os.path.join(BIN, "Groups", "Energy15")]).stdout.split(b"\n", 1)[1]
    # 15 answer files, each linked into the staging folder, then the folder's rename.
    cases = [("linkat", signal, when) for signal in ("SIGKILL", "SIGINT", "SIGTERM", "SIGHUP")
             for when in (1, 8, 15)]
    cases += [("rename,renameat2", signal, 1) for signal in ("SIGKILL", "SIGTERM")]
    for calls, signal, when in cases:
        parent = tempfile.mkdtemp(dir=work)
        target = os.path.join(parent, "imp")
        what = f"import with {signal} at {calls} #{when}"
        killed = under_signal(calls, signal, when, ["import", csv, "--output-dir", target])
        check(killed.returncode != 0, f"{what}: exits {killed.returncode}")
        if os.path.exists(target):
            check(len(os.listdir(target)) == 15, f"{what}: a partial folder {os.listdir(target)}")
        report = run([ZEVO, "report", target])
        check(report.returncode == (0 if os.path.exists(target) else 1), f"{what}: report exits {report.returncode}")
        for left in leftovers(parent):
            refused = run([ZEVO, "report", os.path.join(parent, left)])
            check(refused.returncode == 1 and b"unfinished import" in refused.stderr,
                  f"{what}: the staging folder {left} is read as a group")
        again = run([ZEVO, "import", csv, "--output-dir", os.path.join(parent, "next")])
        check(again.returncode == 0, f"{what}: the next import fails: {again.stderr!r}")
        check(leftovers(parent) == [], f"{what}: the next import leaves {leftovers(parent)}")
        report = run([ZEVO, "report", os.path.join(parent, "next")])
        check(report.stdout.split(b"\n", 1)[1] == whole, f"{what}: the next import gives another report")
    # An empty folder that exists is replaced whole.
    parent = tempfile.mkdtemp(dir=work)
    os.mkdir(os.path.join(parent, "empty"))
    check(run([ZEVO, "import", csv, "--output-dir", os.path.join(parent, "empty")]).returncode == 0,
          "import into an empty folder")
    check(len(os.listdir(os.path.join(parent, "empty"))) == 15, "the empty folder holds the group")


def temporaries(work):
    group = os.path.join(BIN, "Groups", "Laptops")
    for command in (["report", group, "--output"], ["report", group, "--format", "json", "--output"],
                    ["export", group, "--output"], ["pack", group, "--output"]):
        folder = tempfile.mkdtemp(dir=work)
        out = os.path.join(folder, "out")
        with open(out, "wb") as f:
            f.write(b"earlier")
        killed = under_signal("rename,renameat2", "SIGKILL", 1, command + [out])
        what = " ".join(command[:1] + command[2:])
        check(killed.returncode != 0, f"{what}: exits {killed.returncode} under SIGKILL")
        with open(out, "rb") as f:
            check(f.read() == b"earlier", f"{what}: the earlier file changed")
        check(len(leftovers(folder)) == 1, f"{what}: the kill leaves {leftovers(folder)}")
        check(run([ZEVO] + command + [out]).returncode == 0, f"{what}: the next write fails")
        check(leftovers(folder) == [], f"{what}: the next write leaves {leftovers(folder)}")


def batch(work):
    groups = [os.path.join(BIN, "Groups", name) for name in sorted(os.listdir(os.path.join(BIN, "Groups")))]
    for when in ("1", "2+"):
        out = tempfile.mkdtemp(dir=work)
        # No thread after the first (or none at all) can start: the batch goes on with the ones it has.
        done = run(["strace", "-f", "-qq", "-o", "/dev/null", "-e", f"inject=clone,clone3:error=EAGAIN:when={when}",
                    ZEVO, "report"] + groups + ["--output-dir", out, "--jobs", "4"])
        what = f"a batch whose thread #{when} cannot start"
        check(done.returncode == 0, f"{what}: exits {done.returncode} {done.stderr[-300:]!r}")
        check(len(os.listdir(out)) == len(groups), f"{what}: writes {os.listdir(out)}")


def program_folder(work, script):
    folder = tempfile.mkdtemp(dir=work)
    shutil.copy2(ZEVO, folder)
    render = os.path.join(folder, "zevo-pair-render")
    with open(render, "w") as f:
        f.write("#!/bin/sh\n" + script)
    os.chmod(render, 0o755)
    return os.path.join(folder, "zevo-pair")


def drawing(work, slow):
    group = os.path.join(BIN, "Groups", "Energy15")
    real = {}
    for kind, args in (("png", ["chart", group, "--kind", "ranking"]), ("pdf", ["report", group, "--format", "pdf"])):
        real[kind] = os.path.join(work, "real." + kind)
        made = run([ZEVO] + args + ["--output", real[kind]])
        check(made.returncode == 0, f"the real {kind}: {made.stderr!r}")
    scripts = {
        # Writes its whole output before it reads the job: both pipes fill when neither side polls.
        "writes before reading": ("cat '{real}'; cat >/dev/null", 0, None),
        "cuts its output": ("cat >/dev/null; head -c 3000 '{real}'", 1, b"no whole"),
        "writes 3 GB": ("cat >/dev/null; head -c 3000000000 /dev/zero", 1, b"more than 256 MiB"),
        "fails": ("cat >/dev/null; exit 3", 1, b"exit status 3"),
    }
    if slow:
        scripts = {"sleeps": ("exec sleep 300", 1, b"within 60 s")}
    kinds = (("png", ["chart", group, "--kind", "ranking"]), ("pdf", ["report", group, "--format", "pdf"]))
    for what, (script, status, message) in scripts.items():
        # The time limit is the same for both kinds: waiting for it once is enough.
        for kind, args in kinds[:1] if slow else kinds:
            program = program_folder(work, script.format(real=real[kind]))
            out = os.path.join(work, f"out.{kind}")
            with open(out, "wb") as f:
                f.write(b"earlier")
            start = time.monotonic()
            done = run([program] + args + ["--output", out], timeout=120)
            took = time.monotonic() - start
            check(done.returncode == status, f"{kind}, a program that {what}: exits {done.returncode} {done.stderr!r}")
            check(took < 75, f"{kind}, a program that {what}: took {took:.0f} s")
            with open(out, "rb") as f:
                kept = f.read()
            if status == 0:
                with open(real[kind], "rb") as f:
                    check(kept == f.read(), f"{kind}, a program that {what}: not the drawn file")
            else:
                check(kept == b"earlier", f"{kind}, a program that {what}: the earlier file changed")
                check(message in done.stderr, f"{kind}, a program that {what}: says {done.stderr!r}")
            shutil.rmtree(os.path.dirname(program))


def main():
    work = tempfile.mkdtemp(prefix="zevo-kills-")
    try:
        part = sys.argv[2]
        if part == "imports":
            imports(work)
        elif part == "temporaries":
            temporaries(work)
        elif part == "batch":
            batch(work)
        else:
            drawing(work, part == "drawing-time")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        print(f"{len(FAILURES)} failures", file=sys.stderr)
        sys.exit(1)


main()
