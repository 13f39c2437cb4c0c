#!/usr/bin/env python3
"""The whole program as a person uses it, beside curl, downloading from one HTTP server.

The program is started on a home of its own and driven from its console: for several files at
once, Settings lets every download run at once (the program's own default runs three), as a
person would choose it; the Files tab is shown, then on the Downloads tab each address goes
through the Add dialog (Add, Address, the address typed, Done). The console settles at once
(--settle-at-once): it leaps the program's clock over the dialog's animations and the short
delayed steps after each command instead of sleeping through them (waiting them out took 0.7 s
an address, so on loopback each download ended before the next was added and ten never ran
together); the screens and the taps are the same. The time runs from the first Done until
every file stands complete under its final name; of it, "adding" runs until the console
answered the last Done. The program's CPU time over the same span comes from /proc, its peak
resident memory from VmHWM. curl fetches the same addresses (one, or one process each at
once), timed from start to exit. The two alternate, a run of each per round, and every file
of both is checked against the served one (size and SHA-256) before it is removed.

Usage: program_downloads_run.py PROGRAM BASE_URL WWW_DIR PLACE LABEL ROUNDS
  PLACE is the folder that receives the homes and curl's files (tmpfs or disk).
Prints one table row per case: medians with min-max spread.
"""

import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
POLL_SECONDS = 0.005
LIMIT_SECONDS = 600


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        while chunk := file.read(8 << 20):
            digest.update(chunk)
    return digest.hexdigest()


def proc_cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime


def proc_status_kib(pid, key):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


class Program:
    """The program on a home of its own, its console on a pipe."""

    def __init__(self, binary, home):
        self.home = home
        self.process = subprocess.Popen(
            [binary, "--home", home, "--settle-at-once"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            stderr=subprocess.DEVNULL, bufsize=0)
        self.output = bytearray()
        self.changed = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while chunk := self.process.stdout.read(65536):
            with self.changed:
                self.output += chunk
                self.changed.notify_all()

    def screens(self):
        # The screen is printed at the start and after each command; a failed one prints an
        # error line instead.
        text = bytes(self.output)
        return text.count(b"\nscreen ") + text.startswith(b"screen ") + text.count(b"error: ")

    def run(self, lines):
        """Sends the lines and waits until the console has answered each."""
        with self.changed:
            expected = self.screens() + len(lines)
        self.send(lines)
        self.wait_answers(expected, lines)

    def wait_answers(self, expected, lines):
        with self.changed:
            if not self.changed.wait_for(lambda: self.screens() >= expected, LIMIT_SECONDS):
                raise RuntimeError("the console did not answer: " + " | ".join(lines))
            if b"error: " in self.output:
                raise RuntimeError("a command failed: " + self.output.decode(errors="replace")[-2000:])

    def send(self, lines):
        self.process.stdin.write("".join(line + "\n" for line in lines).encode())

    def quit(self):
        self.send(["quit"])
        self.process.stdin.close()
        self.process.wait(LIMIT_SECONDS)
        self.reader.join()


def wait_for_files(paths, size):
    deadline = time.monotonic() + LIMIT_SECONDS
    waiting = list(paths)
    while waiting:
        waiting = [p for p in waiting if not (os.path.exists(p) and os.path.getsize(p) == size)]
        if time.monotonic() > deadline:
            raise RuntimeError("not downloaded: " + ", ".join(waiting))
        if waiting:
            time.sleep(POLL_SECONDS)


def check(paths, size, digest, who):
    for path in paths:
        if os.path.getsize(path) != size or sha256(path) != digest:
            raise RuntimeError(f"{who}: {path} differs from the served file")


def run_program(binary, place, urls, names, size, digest):
    home = tempfile.mkdtemp(prefix="home-", dir=place)
    program = Program(binary, home)
    try:
        if len(urls) > 1:
            program.run(['tap "Settings"', 'tap "Simultaneous Downloads"', 'tap "Unlimited"'])
        program.run(['tap "Files"', 'tap "Downloads"'])
        add = lambda url: ['tap "Add"', 'tap "Address"', f'type "{url}"']
        program.run(add(urls[0]))
        rss_before = proc_status_kib(program.process.pid, "VmRSS")
        cpu_before = proc_cpu_seconds(program.process.pid)
        answers = program.screens()
        start = time.perf_counter()
        lines = ['tap "Done"'] + [line for url in urls[1:] for line in add(url) + ['tap "Done"']]
        program.send(lines)
        program.wait_answers(answers + len(lines), lines)
        adding = time.perf_counter() - start
        files = [os.path.join(home, "Documents", name) for name in names]
        wait_for_files(files, size)
        seconds = time.perf_counter() - start
        cpu = proc_cpu_seconds(program.process.pid) - cpu_before
        peak = proc_status_kib(program.process.pid, "VmHWM")
        program.quit()
        check(files, size, digest, "program")
        return {"seconds": seconds, "adding": adding, "cpu": cpu, "peak_mib": peak / 1024,
                "growth_mib": (peak - rss_before) / 1024}
    finally:
        if program.process.poll() is None:
            program.process.kill()
            program.process.wait()
        shutil.rmtree(home, ignore_errors=True)
        os.sync()


def run_curl(place, urls, names, size, digest):
    folder = tempfile.mkdtemp(prefix="curl-", dir=place)
    try:
        files = [os.path.join(folder, name) for name in names]
        start = time.perf_counter()
        pids = [subprocess.Popen(["curl", "-s", "-f", "-o", path, url]).pid
                for url, path in zip(urls, files)]
        cpu, peak = 0.0, 0
        for pid in pids:
            _, status, usage = os.wait4(pid, 0)
            if status != 0:
                raise RuntimeError("curl failed")
            cpu += usage.ru_utime + usage.ru_stime
            peak = max(peak, usage.ru_maxrss)
        seconds = time.perf_counter() - start
        check(files, size, digest, "curl")
        return {"seconds": seconds, "cpu": cpu, "peak_mib": peak / 1024, "growth_mib": None}
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        os.sync()


def spread(values, unit=""):
    return (f"{statistics.median(values):.2f}{unit} "
            f"({min(values):.2f}-{max(values):.2f})")


def main():
    binary, base, www, place, label, rounds = sys.argv[1:7]
    rounds = int(rounds)
    cases = [("one 1 GiB", ["big.bin"]),
             ("ten 100 MiB", [f"small-{i:02d}.bin" for i in range(1, 11)])]
    print(f"| place | case | program s | of which adding s | curl s | speed vs curl | program CPU s/GiB "
          f"| curl CPU s/GiB | CPU ratio | program peak RSS MiB (growth) | load before-after |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for case, names in cases:
        size = os.path.getsize(os.path.join(www, names[0]))
        digest = sha256(os.path.join(www, names[0]))
        urls = [f"{base}/{name}" for name in names]
        gib = size * len(names) / (1 << 30)
        load_before = os.getloadavg()[0]
        results = {"program": [], "curl": []}
        for round_ in range(rounds):
            order = ["program", "curl"] if round_ % 2 == 0 else ["curl", "program"]
            for who in order:
                if who == "program":
                    results[who].append(run_program(binary, place, urls, names, size, digest))
                else:
                    results[who].append(run_curl(place, urls, names, size, digest))
        load_after = os.getloadavg()[0]
        program, curl = results["program"], results["curl"]
        speed = [c["seconds"] / p["seconds"] for p, c in zip(program, curl)]
        cpu_ratio = [p["cpu"] / c["cpu"] for p, c in zip(program, curl)]
        print(f"| {label} | {case} | {spread([r['seconds'] for r in program])} "
              f"| {spread([r['adding'] for r in program])} "
              f"| {spread([r['seconds'] for r in curl])} | {spread(speed, 'x')} "
              f"| {spread([r['cpu'] / gib for r in program])} "
              f"| {spread([r['cpu'] / gib for r in curl])} | {spread(cpu_ratio, 'x')} "
              f"| {max(r['peak_mib'] for r in program):.0f} "
              f"({max(r['growth_mib'] for r in program):.0f}) "
              f"| {load_before:.1f}-{load_after:.1f} |", flush=True)


if __name__ == "__main__":
    main()
