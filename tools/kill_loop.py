#!/usr/bin/env python3
"""Kills the game with SIGKILL at random moments and checks that saved progress survives.

Each round starts `ironshift --headless` on a mission (by default the autopilot plays it to the
end), with a burst of --set-int/--set-float writes in front, and kills it after a random delay:
sometimes inside the start-up writes, sometimes in mid-mission, sometimes around the win, when
the game stores its stars and unlocks. The game keeps a write journal (IRONSHIFT_STORE_JOURNAL):
"? TYPE VALUE KEY" as a write starts, "= TYPE VALUE KEY" once it is committed. After every kill
`ironshift --print-prefs` must list exactly the committed values (a write cut between its two
journal lines may show either value), and opening the store must log no damage.

Rounds run in independent lanes (own save folder and journal each) to use several cores.

    tools/kill_loop.py --exe build/release/ironshift --kills 1000 --jobs 4
"""
import argparse
import concurrent.futures
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

STRESS_KEYS = [f"KillLoop{i}" for i in range(12)]


def expected_from_journal(path):
    """Per key: (committed value or None, value of a write cut short after it, or None)."""
    state = {}
    if not os.path.exists(path):
        return state
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if not line.endswith("\n"):
                continue  # a line cut by the kill: its write had not started yet
            parts = line.rstrip("\n").split(" ", 3)
            if len(parts) != 4 or parts[0] not in "?=":
                raise ValueError(f"bad journal line: {line!r}")
            mark, typ, value, key = parts
            committed, pending = state.get(key, (None, None))
            if mark == "?":
                state[key] = (committed, (typ, value))
            else:
                state[key] = ((typ, value), None)
    return state


def read_prefs(exe, save_dir, env):
    out = subprocess.run([exe, "--save-dir", save_dir, "--print-prefs"], env=env,
                         capture_output=True, text=True, timeout=60)
    prefs = {}
    for line in out.stdout.splitlines():
        key, typ, value = line.rsplit(" ", 2)
        prefs[key] = (typ, value)
    return out.returncode, prefs, out.stderr


def check_store(exe, save_dir, journal, env):
    """Returns a list of problems (empty when the store holds every committed value)."""
    problems = []
    rc, prefs, err = read_prefs(exe, save_dir, env)
    if rc != 0:
        problems.append(f"--print-prefs exited {rc}")
    if "saved progress:" in err:
        problems.append("opening the store logged: " + err.strip().splitlines()[0])
    damaged = [n for n in os.listdir(save_dir) if ".damaged-" in n]
    if damaged:
        problems.append(f"store moved aside: {damaged}")
    for key, (committed, pending) in expected_from_journal(journal).items():
        got = prefs.pop(key, None)
        allowed = [v for v in (committed, pending) if v is not None]
        if pending is not None and committed is None:
            allowed.append(None)  # the very first write of the key was cut short
        if got not in allowed:
            problems.append(f"{key}: store has {got}, journal says {allowed}")
    for key, got in prefs.items():
        problems.append(f"{key}: in the store ({got}) but never written")
    return problems


def game_command(args, save_dir, rng, level):
    cmd = [args.exe, "--headless", "--save-dir", save_dir, "--seed", str(rng.randrange(1, 1 << 30))]
    for _ in range(rng.randrange(1, args.writes + 1)):
        key = rng.choice(STRESS_KEYS)
        if rng.random() < 0.7:
            cmd += ["--set-int", f"{key}={rng.randrange(-1000000, 1000000)}"]
        else:
            cmd += ["--set-float", f"{key}={rng.uniform(-1000, 1000):.6g}"]
    cmd += ["--level", str(level)]
    cmd += args.game_args
    return cmd


def run_lane(args, lane, kills, base_env):
    rng = random.Random(args.seed * 7919 + lane)
    work = tempfile.mkdtemp(prefix=f"ironshift-kill-{lane}-", dir=args.workdir)
    save_dir = os.path.join(work, "save")
    os.makedirs(save_dir)
    journal = os.path.join(work, "journal.txt")
    env = dict(base_env)
    env["IRONSHIFT_STORE_JOURNAL"] = journal
    durations = {}  # level -> wall seconds of its last round that ended by itself
    failures, killed, done = [], 0, 0
    round_no = 0
    while killed < kills:
        round_no += 1
        level = rng.choice(args.levels)
        cmd = game_command(args, save_dir, rng, level)
        typical = durations.get(level)
        pick = rng.random()
        if typical is None:
            delay = 3600.0                                    # first round: learn how long it runs
        elif pick < 0.3:
            delay = rng.uniform(0, 0.08)                      # inside the start-up writes
        elif pick < 0.7:
            delay = rng.uniform(0, typical)                   # anywhere
        else:
            delay = rng.uniform(max(0, typical * 0.8 - 0.3), typical * 1.02)  # around the win
        start = time.monotonic()
        proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            rc = proc.wait(timeout=delay)
            durations[level] = time.monotonic() - start
            if rc not in (0, 3):
                failures.append(f"lane {lane} round {round_no}: game exited {rc}: {' '.join(cmd)}")
        except subprocess.TimeoutExpired:
            proc.send_signal(signal.SIGKILL)
            proc.wait()
            killed += 1
        problems = check_store(args.exe, save_dir, journal, base_env)
        done += 1
        if problems:
            failures.append(f"lane {lane} round {round_no} (kill after {delay:.3f}s, level {level}): "
                            + "; ".join(problems))
            if len(failures) > 10:
                break
    if not failures and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return killed, done, failures, work


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--exe", required=True, help="the ironshift executable")
    ap.add_argument("--kills", type=int, default=30, help="SIGKILLs in all (rounds that end by "
                    "themselves come on top)")
    ap.add_argument("--jobs", type=int, default=2, help="lanes running at once")
    ap.add_argument("--levels", default="0", help="missions to play, e.g. 0,3,4 or 0-11")
    ap.add_argument("--writes", type=int, default=40, help="most --set-int/--set-float per round")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--workdir", default=None, help="where the lanes' folders go")
    ap.add_argument("--keep", action="store_true", help="keep the lanes' folders")
    ap.add_argument("game_args", nargs="*", default=None,
                    help="after --: arguments for the game (default: --autopilot)")
    args = ap.parse_args()
    levels = []
    for part in args.levels.split(","):
        lo, _, hi = part.partition("-")
        levels += list(range(int(lo), int(hi or lo) + 1))
    args.levels = levels
    if not args.game_args:
        args.game_args = ["--autopilot"]
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.pop("IRONSHIFT_STORE_JOURNAL", None)

    # A private copy: a rebuild of the executable during a long run would break the rounds.
    exe_dir = tempfile.mkdtemp(prefix="ironshift-kill-exe-", dir=args.workdir)
    args.exe = shutil.copy2(args.exe, os.path.join(exe_dir, "ironshift"))

    per_lane = [args.kills // args.jobs + (1 if i < args.kills % args.jobs else 0) for i in range(args.jobs)]
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(lambda i: run_lane(args, i, per_lane[i], env), range(args.jobs)))
    shutil.rmtree(exe_dir, ignore_errors=True)
    killed = sum(r[0] for r in results)
    rounds = sum(r[1] for r in results)
    failures = [f for r in results for f in r[2]]
    print(f"kill loop: {rounds} rounds, {killed} killed by SIGKILL, {rounds - killed} ran to the end, "
          f"{len(failures)} failure(s), {time.monotonic() - started:.0f} s")
    for f in failures:
        print("  " + f)
    if failures:
        print("  lane folders kept: " + ", ".join(r[3] for r in results if r[2]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
