#!/usr/bin/env python3
"""The start-up benchmark: what a run costs before it does any work.

It starts, in rounds of a few runs of each back to back (measure_startup.c):
  true       a process that does nothing (what starting any process costs here)
  version    kelvanto --version
  piped      a whole piped run of examples/survey.txt (answers from a file), which
             replaces the output file it finds
and prints the least, the median and the 90th-percentile wall time, the median processor time (user
and system, which the machine's load changes less) and the largest peak resident memory
of each, with the targets for kelvanto --version (under 2 ms, under 4 MB). It
also lists the shared libraries the dynamic loader initialised (LD_DEBUG=libs) for the
version and the piped run: neither opens a window, so neither may load SDL or a display
library. The exit status is 1 when one does, or when a run fails; a target that is
missed is reported, not failed, since the figures depend on the machine's load.

Usage: startup.py [--build DIR] [--runs N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TARGET_VERSION_MS = 2.0
TARGET_VERSION_MB = 4.0
WINDOW_LIBRARIES = ("kelvanto-window", "libSDL2", "libX11", "libxcb", "libwayland")


def measuring_helper(work):
    source = os.path.join(HERE, "measure_startup.c")
    helper = os.path.join(work, "measure_startup")
    if not os.path.exists(helper) or os.path.getmtime(helper) < os.path.getmtime(source):
        compiler = os.environ.get("CC") or shutil.which("cc") or shutil.which("gcc")
        subprocess.run([compiler, "-O2", "-o", helper, source], check=True)
    return helper


def measured(helper, work, command, stdin_path, runs):
    """Runs back to back: [(wall ms, processor ms, peak resident MB, exit status)]."""
    result_path = os.path.join(work, ".measured")
    subprocess.run([helper, result_path, str(runs), stdin_path] + command, cwd=work, check=True)
    with open(result_path) as result:
        return [(float(ms), float(cpu), int(kb) / 1024.0, int(status)) for ms, cpu, kb, status in
                (line.split() for line in result)]


def initialised_libraries(work, command, stdin_path):
    environment = dict(os.environ, LD_DEBUG="libs")
    environment.setdefault("DISPLAY", ":0")  # a display named: still no window when piped
    with open(stdin_path, "rb") as stdin:
        run = subprocess.run(command, cwd=work, stdin=stdin, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, env=environment, check=False)
    marker = "calling init: "
    return [line.split(marker, 1)[1].strip() for line in run.stderr.decode(errors="replace").splitlines()
            if marker in line]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_RUNS", "300")))
    options = parser.parse_args()

    program = os.path.abspath(os.path.join(options.build, "kelvanto"))
    work = os.path.join(os.path.abspath(options.build), "bench", "startup")
    os.makedirs(work, exist_ok=True)
    shutil.copy(os.path.join(ROOT, "examples", "survey.txt"), work)
    # The output is there before every run, and every run replaces it.
    with open(os.path.join(work, "survey.dat"), "w") as output:
        output.write("old\n")
    answers = os.path.join(work, "answers")
    with open(answers, "w") as text:
        text.write("survey.txt\nsurvey.dat\ny\n")
    helper = measuring_helper(work)

    runs = {
        "true": ([shutil.which("true") or "/bin/true"], os.devnull),
        "version": ([program, "--version"], os.devnull),
        "piped": ([program], answers),
    }
    times = {name: [] for name in runs}
    cpu_times = {name: [] for name in runs}
    peaks = {name: [] for name in runs}
    failures = {name: set() for name in runs}
    # Rounds of a few runs of each, so that a change in the machine's load falls on all.
    per_round = 20
    for _ in range(max(1, options.runs // per_round)):
        for name, (command, stdin_path) in runs.items():
            for milliseconds, cpu, peak, status in measured(helper, work, command, stdin_path, per_round):
                if status != 0:
                    failures[name].add(status)
                times[name].append(milliseconds)
                cpu_times[name].append(cpu)
                peaks[name].append(peak)
    failed = False
    for name, statuses in failures.items():
        if statuses:
            print("%s: runs ended with exit status %s" % (name, ", ".join(map(str, sorted(statuses)))))
            failed = True

    print("%d runs each, %d cores" % (len(times["version"]), os.cpu_count()))
    print("%-8s %10s %10s %10s %10s %10s" % ("", "min ms", "median ms", "p90 ms", "cpu ms", "peak MB"))
    for name in runs:
        ordered = sorted(times[name])
        p90 = ordered[min(len(ordered) - 1, int(len(ordered) * 0.9))]
        print("%-8s %10.3f %10.3f %10.3f %10.3f %10.2f" % (name, ordered[0], statistics.median(ordered), p90,
                                                           statistics.median(cpu_times[name]), max(peaks[name])))
    version_ms = statistics.median(times["version"])
    version_mb = max(peaks["version"])
    print("kelvanto --version: %.3f ms (target < %.0f ms: %s), %.2f MB (target < %.0f MB: %s)" % (
        version_ms, TARGET_VERSION_MS, "met" if version_ms < TARGET_VERSION_MS else "MISSED",
        version_mb, TARGET_VERSION_MB, "met" if version_mb < TARGET_VERSION_MB else "MISSED"))

    for name in ("version", "piped"):
        command, stdin_path = runs[name]
        libraries = initialised_libraries(work, command, stdin_path)
        window = [library for library in libraries if any(part in library for part in WINDOW_LIBRARIES)]
        print("%s initialises %d libraries: %s" % (name, len(libraries),
                                                   " ".join(os.path.basename(library) for library in libraries)))
        if not libraries:
            print("%s: the dynamic loader listed no library" % name)
            failed = True
        if window:
            print("%s loads window libraries: %s" % (name, " ".join(window)))
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
