#!/usr/bin/python3
"""The whole program measured from outside, against a bare wxGTK program
started the same way in the same run: start-up until the calendar is
painted, resident memory 2 s later, and wake-ups while idling.

    bench/app/whole_program_bench.py [--build DIR] [--program PATH] [--runs N]
                                     [--idle SECONDS] [--notes N] [--verbose]

It starts a virtual display with a window manager and a notification area
(tests/support/desktop-session.sh --tray) and runs there, in turns: the bare
program, Tessivar with no notes and Tessivar with N notes, each in a folder
of its own made from the same start. It prints the median of each figure
over the runs and its ratio to the bare program's.

- Start-up: from just before the program is started until paint_watch sees
  its main window (the calendar; the bare program's frame) mapped with its
  background colour and something drawn on it, read from the X server.
- Memory: VmRSS of /proc/PID/status 2 s after the paint (the resident pages
  of the process, shared libraries included; RssAnon, the private heap and
  stacks, is shown beside it).
- Wake-ups: voluntary context switches of every thread of the process
  (/proc/PID/task/*/status) during the idle time. A thread switches
  voluntarily each time it blocks in poll, a wait or a sleep, so each count
  is one sleep, and so one wake-up, in that time (a thread that starts or
  ends in between brings its own count or takes it away: both are shown).
"""
import argparse
import os
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))

# What paint_watch looks for: the calendar (larger than any note the
# benchmark makes) on its white paper, the bare program's frame on its own.
CALENDAR = {"min_size": "300x300", "background": "FFFFFF"}
BARE = {"min_size": "100x60", "background": "D1F0EF"}


def parse():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(TOP, "build"), help="the build folder")
    ap.add_argument("--program", action="append",
                    help="a Tessivar to measure (default: the one of --build); given more than "
                    "once, each is measured in the same rounds, e.g. an earlier version beside this one")
    ap.add_argument("--runs", type=int, default=5, help="runs of each program (medians over them)")
    ap.add_argument("--idle", type=float, default=30.0,
                    help="seconds of idling in which wake-ups are counted (0: none)")
    ap.add_argument("--notes", type=int, default=200, help="notes of the second Tessivar configuration")
    ap.add_argument("--verbose", action="store_true", help="every run, and which threads woke")
    ap.add_argument("--in-session", action="store_true", help=argparse.SUPPRESS)
    return ap.parse_args()


def in_session(args):
    """Runs this script again on a virtual display of its own."""
    session = os.path.join(TOP, "tests", "support", "desktop-session.sh")
    cmd = [session, "--tray", "--", sys.executable, os.path.abspath(__file__), "--in-session"]
    cmd += sys.argv[1:]
    os.execv(session, cmd)


class Run:
    """One program started under paint_watch, until it is ended."""

    def __init__(self, watch, target, command, folder, timeout=60):
        self.folder = folder
        self.proc = subprocess.Popen(
            [watch, "--min-size", target["min_size"], "--background", target["background"],
             "--timeout", str(timeout), "--"] + command,
            cwd=folder, stdout=subprocess.PIPE, stderr=open(os.path.join(folder, "program.log"), "ab"),
            text=True)
        self.pid = None
        self.mapped_ms = None
        self.painted_ms = None
        for line in self.proc.stdout:
            word, *rest = line.split()
            if word == "pid":
                self.pid = int(rest[0])
            elif word == "mapped":
                self.mapped_ms = float(rest[0])
            elif word == "painted":
                self.painted_ms = float(rest[0])
                break
            elif word == "timeout":
                break
        if self.painted_ms is None:
            self.end()
            raise RuntimeError(f"{command[0]} was not painted; see {folder}/program.log")

    def end(self):
        if self.pid and self.proc.poll() is None:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.proc.wait(20)
        except subprocess.TimeoutExpired:
            os.kill(self.pid, signal.SIGKILL)
            self.proc.wait()


def status_fields(path, names):
    values = {}
    with open(path) as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in names:
                values[key] = int(rest.split()[0])
    return values


def memory_kib(pid):
    return status_fields(f"/proc/{pid}/status", ("VmRSS", "RssAnon", "RssFile"))


def thread_switches(pid):
    """{thread id: (name, voluntary context switches)} of every thread."""
    threads = {}
    task = f"/proc/{pid}/task"
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/comm") as f:
                name = f.read().strip()
            count = status_fields(f"{task}/{tid}/status", ("voluntary_ctxt_switches",))
            threads[int(tid)] = (name, count["voluntary_ctxt_switches"])
        except (OSError, KeyError):
            pass  # ended meanwhile
    return threads


def wakeups(pid, seconds):
    before = thread_switches(pid)
    time.sleep(seconds)
    after = thread_switches(pid)
    per_thread = {}
    for tid, (name, count) in after.items():
        delta = count - before.get(tid, (name, 0))[1]
        if delta:
            per_thread[f"{name}[{tid}]"] = delta
    started = len(set(after) - set(before))
    ended = len(set(before) - set(after))
    return sum(per_thread.values()), per_thread, started, ended


def place_calendar(settings, x, y):
    """Puts the calendar's place into the settings file."""
    with open(settings, encoding="utf-8") as f:
        lines = f.read().split("\n")
    group = None
    for i, line in enumerate(lines):
        if line.startswith("["):
            group = line
        elif group == "[CALENDAR]" and line.startswith("POS_X="):
            lines[i] = f"POS_X={x}"
        elif group == "[CALENDAR]" and line.startswith("POS_Y="):
            lines[i] = f"POS_Y={y}"
    with open(settings, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def set_notes(database, count):
    """Exactly `count` small notes, right of the calendar and cascading
    down the screen (a new database comes with a note of welcome)."""
    db = sqlite3.connect(database)
    with db:
        db.execute("DELETE FROM note")
        for i in range(count):
            x = 480 + (i % 20) * 30
            y = 20 + (i // 20) * 80 + (i % 20) * 4
            db.execute("INSERT INTO note (win_x, win_y, win_width, win_hight, embeddesktop, note_txt) "
                       "VALUES (?, ?, 200, 150, 0, ?)", (x, y, f"便笺 {i + 1}: 买菜、开会、回电话"))
    db.close()


def median(values):
    return statistics.median(values) if values else float("nan")


def main():
    args = parse()
    if not args.in_session:
        in_session(args)

    build = os.path.abspath(args.build)
    watch = os.path.join(build, "bench", "app", "paint_watch")
    bare = os.path.join(build, "bench", "app", "bare_wx_program")
    programs = [os.path.abspath(p) for p in args.program] if args.program else [os.path.join(build, "tessivar")]
    for path in [watch, bare] + programs:
        if not os.access(path, os.X_OK):
            sys.exit(f"{path} is missing: build it first (cmake --build {args.build})")

    work = tempfile.mkdtemp(prefix="tessivar-bench-")
    try:
        # The folder of a program that has run once: its settings file,
        # empty note database and shortcut folder. The run warms the caches.
        start0 = os.path.join(work, "start0")
        os.mkdir(start0)
        os.symlink(os.path.join(build, "lang"), os.path.join(start0, "lang"))
        Run(watch, CALENDAR, [programs[0]], start0).end()
        place_calendar(os.path.join(start0, "tessivar.ini"), 20, 20)
        set_notes(os.path.join(start0, "tessivar.db"), 0)
        startN = os.path.join(work, "startN")
        shutil.copytree(start0, startN, symlinks=True)
        set_notes(os.path.join(startN, "tessivar.db"), args.notes)
        Run(watch, BARE, [bare], work).end()

        configs = [("bare wxGTK", BARE, [bare], None)]
        for i, program in enumerate(programs):
            label = "Tessivar" if len(programs) == 1 else f"#{i + 1}"
            if len(programs) > 1:
                print(f"#{i + 1}: {program}")
            configs += [(f"{label}, 0 notes", CALENDAR, [program], start0),
                        (f"{label}, {args.notes} notes", CALENDAR, [program], startN)]
        results = {name: {"start": [], "rss": [], "anon": [], "wake": []} for name, *_ in configs}
        load_before = os.getloadavg()
        for n in range(args.runs):
            # Turns in a different order each round, so that a change of
            # load while the benchmark runs falls on every program alike.
            order = configs[n % len(configs):] + configs[:n % len(configs)]
            for name, target, command, template in order:
                folder = os.path.join(work, f"run{n}-{configs.index((name, target, command, template))}")
                if template:
                    shutil.copytree(template, folder, symlinks=True)
                else:
                    os.mkdir(folder)
                run = Run(watch, target, command, folder)
                try:
                    time.sleep(2.0)
                    mem = memory_kib(run.pid)
                    wake = wakeups(run.pid, args.idle) if args.idle > 0 else None
                finally:
                    run.end()
                r = results[name]
                r["start"].append(run.painted_ms)
                r["rss"].append(mem["VmRSS"])
                r["anon"].append(mem["RssAnon"])
                if wake:
                    r["wake"].append(wake[0])
                if args.verbose:
                    line = (f"  {name:22} start {run.painted_ms:7.1f} ms (mapped {run.mapped_ms:7.1f})"
                            f"  VmRSS {mem['VmRSS']} KiB  RssAnon {mem['RssAnon']} KiB")
                    if wake:
                        line += f"  wake-ups {wake[0]} {wake[1]}"
                        if wake[2] or wake[3]:
                            line += f" (threads started {wake[2]}, ended {wake[3]})"
                    print(line, flush=True)
                shutil.rmtree(folder, ignore_errors=True)
        load_after = os.getloadavg()

        base = results[configs[0][0]]
        print(f"\nWhole program against a bare wxGTK program: medians of {args.runs} runs, "
              f"wake-ups in {args.idle:g} s of idling")
        print(f"load average before {load_before[0]:.2f}, after {load_after[0]:.2f} "
              f"({os.cpu_count()} cores)")
        print(f"{'':24}{'start-up ms':>12}{'ratio':>7}{'VmRSS KiB':>11}{'ratio':>7}"
              f"{'RssAnon KiB':>12}{'ratio':>7}{'wake-ups':>10}")
        for name, *_ in configs:
            r = results[name]
            row = f"{name:24}"
            for key, width, fmt in (("start", 12, "{:.1f}"), ("rss", 11, "{:.0f}"), ("anon", 12, "{:.0f}")):
                value = median(r[key])
                row += f"{fmt.format(value):>{width}}{value / median(base[key]):>7.2f}"
            row += f"{median(r['wake']):>10g}" if r["wake"] else f"{'-':>10}"
            print(row)
    finally:
        if not os.environ.get("BENCH_KEEP"): shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
