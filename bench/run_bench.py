#!/usr/bin/env python3
"""The conversion benchmark: Kelvanto against the floor and the tools a user would pick.

For every benchmark document it runs, round after round (A B A B ...):
  floor     the tight floor: read the document twice and write a file of the output's
            size in blocks of 1 MiB (cat, dd)
  durable   the durable floor (durable_floor.c): the document read once, as many bytes
            as the output written beside the target with the writeback paced, fsync,
            rename over the target, fsync of the folder: what Kelvanto must do at the
            least to replace a file safely. Every ratio is taken against it.
  kelvanto  the whole run, piped, with the default number of jobs (one per hardware
            thread): the answers come from a file, the transcript goes to a pipe that
            this script drains
  jobs-1    the same run with --jobs 1, the passes on one thread
  jobs-4    (document a) the same run with --jobs 4
  sav, dta  (document a) the same run with --sav or --dta, which also writes an SPSS or a
            Stata file of the cases; sav-bytes and dta-bytes write that file's size once
            (dd), the time each aims to add at most to the plain run
  python    bench/peers/convert.py, a two-pass conversion with the standard library
  awk       bench/peers/convert.awk under each awk installed (gawk, mawk)
and prints the median wall time, the input's MB/s, the peak resident memory, and
Kelvanto's ratios to the durable floor and to each peer, for the default and for --jobs
1: each ratio is the median of the ratios of the runs of one round, which alternate.
Then a tiny document (document a's header and 20 cases), its default run against its
--jobs 1 run in alternating pairs, and the peak memory of document a at --jobs from 1
to 1024, every output the same bytes.
Every output is checked: Kelvanto's against the checksum stored in bench/checksums.txt,
the --jobs 1 run's and the peers' against Kelvanto's.
The exit status is 1 when an output differs or a run fails.

Usage: run_bench.py [--build DIR] [--work DIR] [--runs N] [--scale F] [--only a,b,c]
                    [--no-large] [--no-peers] [--record]
"""

import argparse
import hashlib
import json
import os
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CHECKSUMS = os.path.join(HERE, "checksums.txt")
DEFAULT_SEED = 1999

# The default run against the durable floor (document a, and b and c), the run on one
# thread against it (document a), the default run against --jobs 4 (faster), every run
# against the fastest peer, a tiny document's default run against its --jobs 1 run, and
# memory.
TARGET_DURABLE_RATIO = {"a": 1.25, "b": 1.5, "c": 1.5}
TARGET_SINGLE_DURABLE_RATIO = {"a": 3.0}
TARGET_JOBS_4_RATIO = 1.0
TARGET_PEER_RATIO = 100.0
TARGET_TINY_RATIO = 1.1
TARGET_PEAK_MB = 10.0
MEMORY_JOBS = (1, 2, 3, 4, 8, 15, 16, 32, 64, 128, 256, 512, 1024)
TINY_ROUNDS = 21
FLOORS = ("floor", "durable")
# The runs that also write a statistics package's file, each with the file it writes, and
# the tool that writes that file's size once.
STATS_RUNS = {"sav": "sav-bytes", "dta": "dta-bytes"}
NOT_PEERS = FLOORS + ("kelvanto", "jobs-1", "jobs-4") + tuple(STATS_RUNS) + tuple(STATS_RUNS.values())


def by_name_in(tools, name):
    return next(tool for tool in tools if tool.name == name)


def sha256_of(path):
    digest = hashlib.sha256()
    with open(path, "rb") as data:
        for block in iter(lambda: data.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def compiled(work, name):
    """Builds one of the small C programs of the benchmark into work."""
    source = os.path.join(HERE, name + ".c")
    program = os.path.join(work, name)
    if not os.path.exists(program) or os.path.getmtime(program) < os.path.getmtime(source):
        compiler = os.environ.get("CC") or shutil.which("cc") or shutil.which("gcc")
        subprocess.run([compiler, "-O2", "-o", program, source], check=True)
    return program


def measuring_helper(work):
    """The small program that starts each run and measures it."""
    return compiled(work, "measure_run")


def paired_ratio(tool, against):
    """The median of the ratios of tool's runs to against's runs of the same rounds."""
    return statistics.median(a / b for a, b in zip(tool.times, against.times))


def timed_run(helper, command, cwd, stdin_path=None, stdout_path=None):
    """Runs one process; returns (seconds, peak resident MB, exit status, stderr text)."""
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.PIPE
    stderr_path = os.path.join(cwd, ".stderr")
    result_path = os.path.join(cwd, ".measured")
    with open(stderr_path, "wb") as stderr:
        process = subprocess.Popen([helper, result_path] + command, cwd=cwd, stdin=stdin,
                                   stdout=stdout, stderr=stderr)
        if stdout_path is None:
            # Drain the transcript as a terminal would.
            while os.read(process.stdout.fileno(), 1 << 16):
                pass
            process.stdout.close()
        if process.wait() != 0:
            raise RuntimeError("cannot measure %s" % " ".join(command))
    for handle in (stdin, stdout):
        if hasattr(handle, "close"):
            handle.close()
    with open(result_path) as result:
        seconds, peak_kb, status = result.read().split()
    with open(stderr_path, errors="replace") as text:
        errors = text.read()
    return float(seconds), int(peak_kb) / 1024.0, int(status), errors


def generate(work, seed, scale, keys):
    """Writes the documents unless those of this generator, seed and scale are there."""
    with open(os.path.join(HERE, "generate_documents.py"), "rb") as source:
        stamp_text = "%s %d %r" % (hashlib.sha256(source.read()).hexdigest(), seed, scale)
    stamp = os.path.join(work, "documents.stamp")
    wanted = [k for k in keys if not os.path.exists(os.path.join(work, "doc_%s.txt" % k))]
    if os.path.exists(stamp) and open(stamp).read() == stamp_text and not wanted:
        return
    print("generating the documents (seed %d, scale %g) ..." % (seed, scale), flush=True)
    subprocess.run([sys.executable, os.path.join(HERE, "generate_documents.py"), work,
                    "--seed", str(seed), "--scale", repr(scale), "--only", "a,b,c"], check=True)
    with open(stamp, "w") as out:
        out.write(stamp_text)


def write_answers(work, key, output_name, variant=""):
    with open(os.path.join(work, "doc_%s.json" % key)) as meta:
        run = json.load(meta)
    path = os.path.join(work, "doc_%s%s.answers" % (key, variant))
    with open(path, "w") as answers:
        answers.write("doc_%s.txt\n%s\n" % (key, output_name))
        # Every header line waits for Enter; the end of the input counts as Enter, so
        # the blank lines are needed only when a question follows the header.
        if run.get("answers_after"):
            answers.write("\n" * run["waits"])
            for answer in run["answers_after"]:
                answers.write(answer + "\n")
    return path, bool(run.get("answers_after"))


def load_checksums():
    sums = {}
    if os.path.exists(CHECKSUMS):
        for line in open(CHECKSUMS):
            parts = line.split()
            if len(parts) == 2 and not line.startswith("#"):
                sums[parts[0]] = parts[1]
    return sums


def save_checksums(sums):
    with open(CHECKSUMS, "w") as out:
        out.write("# sha256 of Kelvanto's output for each benchmark document (seed %d, full size)\n"
                  % DEFAULT_SEED)
        for key in sorted(sums):
            out.write("%s %s\n" % (key, sums[key]))


class Tool:
    def __init__(self, name, output, command, stdin=None, stdout=None, extra=None):
        self.name, self.output, self.command = name, output, command
        self.stdin, self.stdout = stdin, stdout
        self.extra = extra  # a further file the run writes, removed before each run
        self.times, self.peaks = [], []


def tools_for(key, work, kelvanto, keep_empty, durable_floor, peers=True):
    document = "doc_%s.txt" % key
    answers, _ = write_answers(work, key, "kelvanto_%s.dat" % key)
    single_answers, _ = write_answers(work, key, "jobs1_%s.dat" % key, "_jobs1")
    tools = [Tool("floor", "floor_%s.dat" % key, None),
             Tool("durable", "durable_%s.dat" % key, [durable_floor, document, "durable_%s.dat" % key]),
             Tool("kelvanto", "kelvanto_%s.dat" % key, [kelvanto], stdin=answers),
             Tool("jobs-1", "jobs1_%s.dat" % key, [kelvanto, "--jobs", "1"], stdin=single_answers)]
    if key == "a":
        four_answers, _ = write_answers(work, key, "jobs4_%s.dat" % key, "_jobs4")
        tools.append(Tool("jobs-4", "jobs4_%s.dat" % key, [kelvanto, "--jobs", "4"], stdin=four_answers))
        for name, bytes_name in STATS_RUNS.items():
            stats_answers, _ = write_answers(work, key, "%s_%s.dat" % (name, key), "_" + name)
            extra = "%s_%s.%s" % (name, key, name)
            tools.append(Tool(name, "%s_%s.dat" % (name, key), [kelvanto, "--" + name, extra],
                              stdin=stats_answers, extra=extra))
            tools.append(Tool(bytes_name, "%s_%s.bytes" % (name, key), None, extra=extra))
    if not peers:
        return tools
    python = [sys.executable, os.path.join(HERE, "peers", "convert.py"), document, "python_%s.dat" % key]
    tools.append(Tool("python", "python_%s.dat" % key, python + (["--keep-empty"] if keep_empty else [])))
    for awk in ("gawk", "mawk"):
        program = shutil.which(awk)
        if program:
            command = [program] + (["-v", "keep_empty=1"] if keep_empty else [])
            command += ["-f", os.path.join(HERE, "peers", "convert.awk"), document, document]
            tools.append(Tool(awk, "%s_%s.dat" % (awk, key), command, stdout="%s_%s.dat" % (awk, key)))
    return tools


def run_tool(helper, tool, work, document, output_size):
    output = os.path.join(work, tool.output)
    if os.path.exists(output):
        os.remove(output)  # a fresh output file: the run asks no overwrite question
    command = tool.command
    if tool.extra and tool.command and os.path.exists(os.path.join(work, tool.extra)):
        os.remove(os.path.join(work, tool.extra))
    if tool.name in STATS_RUNS.values():
        # The size of the file the run before it wrote, written once.
        size = os.path.getsize(os.path.join(work, tool.extra))
        command = ["dd", "if=/dev/zero", "of=" + tool.output, "bs=1M", "count=%d" % size,
                   "iflag=count_bytes", "status=none"]
    elif tool.name == "durable":
        command = command + [str(output_size)]
    elif tool.name == "floor":
        command = ["sh", "-c", 'cat "$1" > /dev/null && cat "$1" > /dev/null && '
                   'dd if=/dev/zero of="$3" bs=1M count="$2" iflag=count_bytes status=none $4',
                   "floor", document, str(output_size), tool.output,
                   "conv=fsync" if tool.name == "durable" else ""]
    stdout = os.path.join(work, tool.stdout) if tool.stdout else (None if tool.stdin else os.devnull)
    stdin = tool.stdin
    seconds, peak, status, errors = timed_run(helper, command, work, stdin, stdout)
    if status != 0:
        raise RuntimeError("%s exited with %d: %s" % (tool.name, status, errors.strip()[:500]))
    tool.times.append(seconds)
    tool.peaks.append(peak)


def large_document(work, key, factor):
    """Document a with its data section written factor times."""
    source = os.path.join(work, "doc_%s.txt" % key)
    target = os.path.join(work, "doc_%s_x%d.txt" % (key, factor))
    if os.path.exists(target) and os.path.getsize(target) > factor * (os.path.getsize(source) - 4096):
        return target
    with open(source, "rb") as data:
        content = data.read()
    begin = content.index(b"\nbegin data\n") + len(b"\nbegin data\n")
    with open(target, "wb") as out:
        out.write(content[:begin])
        for _ in range(factor):
            out.write(content[begin:])
    return target


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--work", default=None, help="where the documents go (default BUILD/bench)")
    parser.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_RUNS", "3")))
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--only", default="a,b,c")
    parser.add_argument("--no-large", action="store_true", help="skip the ten-times document")
    parser.add_argument("--no-peers", action="store_true", help="leave out the peers (no peer target)")
    parser.add_argument("--record", action="store_true", help="store Kelvanto's checksums")
    options = parser.parse_args()

    kelvanto = os.path.join(os.path.abspath(options.build), "kelvanto")
    work = options.work or os.path.join(os.path.abspath(options.build), "bench")
    os.makedirs(work, exist_ok=True)
    os.environ["LC_ALL"] = "C"  # the same, and fastest, locale for every tool
    keys = options.only.split(",")
    helper = measuring_helper(work)
    durable_floor = compiled(work, "durable_floor")
    generate(work, options.seed, options.scale, keys)
    checked = options.seed == DEFAULT_SEED and options.scale == 1.0
    sums = load_checksums()
    faults = []
    summary = []

    for key in keys:
        document = "doc_%s.txt" % key
        size = os.path.getsize(os.path.join(work, document))
        _, keep_empty = write_answers(work, key, "kelvanto_%s.dat" % key)
        tools = tools_for(key, work, kelvanto, keep_empty, durable_floor, not options.no_peers)
        kelvanto_tool = by_name_in(tools, "kelvanto")
        print("\ndocument %s: %.1f MB, %d rounds" % (key, size / 1e6, options.runs), flush=True)
        try:
            # The first Kelvanto run gives the output size for the floor.
            run_tool(helper, kelvanto_tool, work, document, 0)
            kelvanto_tool.times.clear()
            kelvanto_tool.peaks.clear()
            output_size = os.path.getsize(os.path.join(work, kelvanto_tool.output))
            for round_number in range(options.runs):
                for tool in tools:
                    run_tool(helper, tool, work, document, output_size)
                if round_number == 0:
                    faults += check_outputs(key, work, tools, sums, checked, options.record)
        except RuntimeError as failure:
            faults.append("document %s: %s" % (key, failure))
            print("  " + str(failure), flush=True)
            continue
        print("  %-9s %9s %9s %9s   %s" % ("", "median s", "MB/s", "peak MB", "paired ratios"))
        durable_tool = by_name_in(tools, "durable")
        single_tool = by_name_in(tools, "jobs-1")
        for tool in tools:
            median = statistics.median(tool.times)
            if tool.name == "durable" or tool.name in STATS_RUNS.values():
                ratio = ""
            elif tool.name in ("kelvanto", "jobs-1", "jobs-4", "floor"):
                ratio = "%.2fx the durable floor" % paired_ratio(tool, durable_tool)
            elif tool.name in STATS_RUNS:
                added = median - statistics.median(kelvanto_tool.times)
                once = statistics.median(by_name_in(tools, STATS_RUNS[tool.name]).times)
                written = os.path.getsize(os.path.join(work, tool.extra)) / 1e6
                ratio = "the whole run: %.3f s more than the plain run; writing its %.1f MB once: %.3f s" % (
                    added, written, once)
            else:
                ratio = "%.1fx / %.1fx slower than the default / --jobs 1" % (
                    paired_ratio(tool, kelvanto_tool), paired_ratio(tool, single_tool))
            print("  %-9s %9.3f %9.1f %9.1f   %s" % (tool.name, median, size / 1e6 / median,
                                                     max(tool.peaks), ratio), flush=True)
        summary.append((key, tools))

    if options.record:
        save_checksums(sums)
        print("\nchecksums stored in %s" % os.path.relpath(CHECKSUMS, ROOT))

    large_peak = None
    if not options.no_large and "a" in keys:
        large = large_document(work, "a", 10)
        answers, _ = write_answers(work, "a", "kelvanto_a_x10.dat", "_x10")
        with open(answers) as text:
            body = text.read().replace("doc_a.txt", os.path.basename(large), 1)
        with open(answers, "w") as text:
            text.write(body)
        output = os.path.join(work, "kelvanto_a_x10.dat")
        if os.path.exists(output):
            os.remove(output)
        seconds, large_peak, status, errors = timed_run(helper, [kelvanto], work, answers)
        if status != 0:
            faults.append("kelvanto on document a x10 exited with %d: %s" % (status, errors.strip()))
        print("\ndocument a x10: %.1f MB in %.3f s, peak %.1f MB" %
              (os.path.getsize(large) / 1e6, seconds, large_peak))
        os.remove(output)

    tiny_ratio = None
    memory_peaks = {}
    if "a" in keys:
        tiny_ratio = tiny_document_ratio(helper, work, kelvanto, faults)
        memory_peaks = peaks_at_every_jobs(helper, work, kelvanto, faults)

    print("\ntargets (%d hardware threads)" % os.cpu_count())
    for key, tools in summary:
        by_name = {tool.name: tool for tool in tools}
        durable_tool = by_name["durable"]
        base = paired_ratio(by_name["kelvanto"], durable_tool)
        single = paired_ratio(by_name["jobs-1"], durable_tool)
        tight = paired_ratio(by_name["kelvanto"], by_name["floor"])
        peers = [paired_ratio(t, by_name["kelvanto"]) for t in tools if t.name not in NOT_PEERS]
        slowest_peer = min(peers) if peers else float("inf")
        peak = max(max(t.peaks) for t in tools if t.name.startswith(("kelvanto", "jobs-")))
        plain_time = statistics.median(by_name["kelvanto"].times)
        against_peers = "%.1fx faster than the fastest peer" % slowest_peer if peers else "no peers run"
        line = ("  %s: %.2fx the durable floor (--jobs 1: %.2fx; %.2fx the tight floor), %s, peak %.1f MB"
                % (key, base, single, tight, against_peers, peak))
        misses = []
        if key in TARGET_DURABLE_RATIO and base > TARGET_DURABLE_RATIO[key]:
            misses.append("durable floor ratio above %g" % TARGET_DURABLE_RATIO[key])
        if key in TARGET_SINGLE_DURABLE_RATIO and single > TARGET_SINGLE_DURABLE_RATIO[key]:
            misses.append("--jobs 1 durable floor ratio above %g" % TARGET_SINGLE_DURABLE_RATIO[key])
        if "jobs-4" in by_name:
            four = paired_ratio(by_name["kelvanto"], by_name["jobs-4"])
            line += ", %.2fx the time of --jobs 4" % four
            if four >= TARGET_JOBS_4_RATIO:
                misses.append("the default no faster than --jobs 4")
        if key == "a" and peers and slowest_peer < TARGET_PEER_RATIO:
            misses.append("less than %gx faster than a peer" % TARGET_PEER_RATIO)
        if peak >= TARGET_PEAK_MB:
            misses.append("peak memory %g MB or more" % TARGET_PEAK_MB)
        print(line + ("   MISSED: " + "; ".join(misses) if misses else "   met"))
        for name, bytes_name in STATS_RUNS.items():
            if name in by_name:
                added = statistics.median(by_name[name].times) - plain_time
                once = statistics.median(by_name[bytes_name].times)
                print("  %s with --%s: %.3f s more than the plain run, %.3f s to write its bytes once%s"
                      % (key, name, added, once, "   met" if added <= once else "   not met (the aim)"))
    if tiny_ratio is not None:
        print("  tiny document: the default %.2fx the time of --jobs 1%s"
              % (tiny_ratio, "   met" if tiny_ratio <= TARGET_TINY_RATIO else "   MISSED"))
    if memory_peaks:
        most = max(memory_peaks.values())
        print("  document a at --jobs %s: peak at most %.1f MB%s"
              % (",".join(str(j) for j in memory_peaks), most, "   met" if most < TARGET_PEAK_MB else "   MISSED"))
    if large_peak is not None:
        print("  a x10: peak %.1f MB%s" % (large_peak, "   met" if large_peak < TARGET_PEAK_MB else "   MISSED"))

    if faults:
        print("\nFAULTS")
        for fault in faults:
            print("  " + fault)
        return 1
    print("\nevery output checked: the same bytes")
    return 0


def tiny_document_ratio(helper, work, kelvanto, faults):
    """A tiny document (document a's header and 20 cases): the median ratio of its
    default run to its --jobs 1 run, in alternating pairs."""
    with open(os.path.join(work, "doc_a.txt"), "rb") as data:
        content = data.read(1 << 20)
    begin = content.index(b"\nbegin data\n") + len(b"\nbegin data\n")
    cases = content[begin:].split(b"\n")[:20]
    with open(os.path.join(work, "doc_tiny.txt"), "wb") as out:
        out.write(content[:begin] + b"\n".join(cases) + b"\n")
    ratios, outputs = [], []
    for _ in range(TINY_ROUNDS):
        times = []
        for name, options in (("tiny_default.dat", []), ("tiny_jobs1.dat", ["--jobs", "1"])):
            answers = os.path.join(work, "doc_tiny_%s.answers" % name)
            with open(answers, "w") as text:
                text.write("doc_tiny.txt\n%s\n" % name)
            if os.path.exists(os.path.join(work, name)):
                os.remove(os.path.join(work, name))
            seconds, _, status, errors = timed_run(helper, [kelvanto] + options, work, answers)
            if status != 0:
                faults.append("kelvanto on the tiny document exited with %d: %s" % (status, errors.strip()))
                return None
            times.append(seconds)
        ratios.append(times[0] / times[1])
    if sha256_of(os.path.join(work, "tiny_default.dat")) != sha256_of(os.path.join(work, "tiny_jobs1.dat")):
        faults.append("the tiny document's outputs differ between the default and --jobs 1")
    ratio = statistics.median(ratios)
    print("\ntiny document: %d pairs, the default %.2fx the time of --jobs 1" % (TINY_ROUNDS, ratio), flush=True)
    return ratio


def peaks_at_every_jobs(helper, work, kelvanto, faults):
    """Document a at each count of MEMORY_JOBS: the peak memory, and the same output."""
    reference = sha256_of(os.path.join(work, "kelvanto_a.dat"))
    peaks = {}
    for jobs in MEMORY_JOBS:
        name = "jobs_many_a.dat"
        answers, _ = write_answers(work, "a", name, "_many")
        if os.path.exists(os.path.join(work, name)):
            os.remove(os.path.join(work, name))
        _, peak, status, errors = timed_run(helper, [kelvanto, "--jobs", str(jobs)], work, answers)
        if status != 0:
            faults.append("kelvanto --jobs %d on document a exited with %d: %s" % (jobs, status, errors.strip()))
            continue
        peaks[jobs] = peak
        if sha256_of(os.path.join(work, name)) != reference:
            faults.append("kelvanto --jobs %d wrote another output of document a" % jobs)
    print("\ndocument a, peak MB at --jobs: %s" % ", ".join("%d: %.1f" % item for item in peaks.items()), flush=True)
    return peaks


def check_outputs(key, work, tools, sums, checked, record):
    """Compares every output with Kelvanto's, and Kelvanto's with the stored checksum.
    With record, the checksum is stored only when every peer wrote the same bytes."""
    faults = []
    digests = {tool.name: sha256_of(os.path.join(work, tool.output)) for tool in tools
               if tool.name not in FLOORS + tuple(STATS_RUNS.values())}
    reference = digests["kelvanto"]
    for name, digest in digests.items():
        if name != "kelvanto" and digest != reference:
            faults.append("%s's output of document %s differs from kelvanto's" % (name, key))
    if not checked:
        return faults
    if record:
        if faults:
            faults.append("no checksum stored for document %s: the outputs differ" % key)
        else:
            sums[key] = reference
    elif key not in sums:
        faults.append("no stored checksum for document %s (run with --record)" % key)
    elif sums[key] != reference:
        faults.append("kelvanto's output of document %s differs from the stored checksum" % key)
    return faults


if __name__ == "__main__":
    sys.exit(main())
