#!/usr/bin/env python3
"""Prints how much time a run has left after each stage, from the schedules and the game's rules.

    scripts/stage_budget.py [assets/stages]
    scripts/stage_budget.py --difficulty easy --kills 110,130,168,484,226 --guardians 3 \
        --damage 5.17,4.53,3.8,2.71,6.08 [assets/stages]

The model: the clock starts at 180 s and drains 25 ms a frame from a stage's first frame until the
hit that destroys its boss; the boss's death sequence freezes it (Eschatology: once the sequence has
ended, 80 frames more drain, then no more); a kill gives NETDOWN (500 ms on every preset), and so
does a guardian of Eschatology shot down, though it is no kill; the result screens after Origin,
Chaos, Mirage and Mebius convert the kill percent (kills x 100 / spawn lines of the file, at most
120) into time, per percent 2000 ms (2400 after Mirage) on VeryEasy and Easy, 1500 ms (1800) on the
other settings. A boss fight lasts until the damage dealt in the frames in which the boss can be hit
adds up to its hit points: Eschatology's assembles itself for 81 frames; Mirage's waits below the
field and comes up through its edge (78 frames), and in every round of its loop leaves the field
for four sweeps (234 frames more) unless a quarter of its hit points is all it has left.

With --kills (a stage's kills, the five stages in order), --guardians (guardians shot down) and
--damage (hit points against each boss in a frame in which it can be hit, one number or five), it
prints the one player those figures describe, on the --difficulty given (easy or normal), to set
beside a real run. A damage so small that a fight would last more than 200000 frames is refused:
the fights are counted frame by frame.

Two players: a perfect one kills everything the schedule sends and deals the ship's best damage,
6.5 hit points a frame; a good one kills 90 % of it and deals 4. Both clear groups quickly, so a
line that comes only while its group still lives (R) does not come for them, the lines that wait
for a group to be cleared (F, and those under an s condition) do. The kill cap is what the perfect
player reaches. Enemies that other enemies release are not in the schedule and are left out.
"""
import argparse
import math
import os
import sys

START_MS = 180000
DRAIN_MS = 25
NETDOWN_MS = 500
# Record types whose death counts as a kill: the ordinary enemies and the two mid-bosses.
KILL_TYPES = set(range(1, 128)) | {1025, 1035}
# Guardians: shot down, they give NETDOWN without counting as kills.
GUARDIAN_TYPES = {1040, 1041, 1042, 1043}


class BossClock:
    """The frames in which a boss can be hit, by its age (0 in its first frame): every frame but the
    windows, (first, last) ages in which it registers no hit circle. A boss with a loop goes back
    from age loop[0] to loop[1], and from then on its windows are those of `windows_after_loop`;
    one with a last phase jumps to that age once a quarter of its hit points is left, in any frame
    but those of `hold`, and can be hit in every frame from then on. After a jump the next frame is
    one age on from where it landed."""

    def __init__(self, windows=(), loop=None, windows_after_loop=None, last_phase=None, hold=(0, -1)):
        self.windows, self.loop, self.last_phase, self.hold = windows, loop, last_phase, hold
        self.windows_after_loop = windows if windows_after_loop is None else windows_after_loop

    def fight_frames(self, hp, damage):
        """Frames from the boss's first to the one of the hit that destroys it."""
        hits_needed = math.ceil(hp / damage)
        age, frames, hits = 0, 0, 0
        windows = self.windows
        while True:
            frames += 1
            following = age + 1
            if self.loop and age == self.loop[0]:
                following = self.loop[1] + 1
            # The boss looks at its hit points before the frame's shots hit.
            if (self.last_phase is not None and age < self.last_phase
                    and not self.hold[0] <= age <= self.hold[1] and hp - hits * damage <= hp // 4):
                following = self.last_phase + 1
            if not any(first <= age <= last for first, last in windows):
                hits += 1
                if hits >= hits_needed:
                    return frames
            if self.loop and age == self.loop[0]:
                windows = self.windows_after_loop
            age = following


# Mirage's boss (its clock in game/enemies/boss_mirage.h): below the field until age 59, above its
# top edge from 69 to 86 on its way up; the four sweeps out of the field and back in, from 1040 to
# 1440, leave it outside from 1052 to 1067, 1094 to 1147, 1174 to 1227, 1253 to 1307 and 1333 to
# 1387; at 2480 its loop goes back to 200, and from then on, setting off from 8000 rather than
# 7992, its first sweep down leaves the field one frame sooner and comes back one frame later; at a
# quarter of its hit points, outside the sweeps, it jumps to 3000 and stays at the top centre.
MIRAGE_CLOCK = BossClock(
    windows=((0, 59), (69, 86), (1052, 1067), (1094, 1147), (1174, 1227), (1253, 1307), (1333, 1387)),
    loop=(2480, 200),
    windows_after_loop=((1052, 1067), (1093, 1148), (1174, 1227), (1253, 1307), (1333, 1387)),
    last_phase=3000,
    hold=(1040, 1440),
)
# Eschatology's boss assembles itself before it registers a hit circle.
ESCHATOLOGY_CLOCK = BossClock(windows=((0, 80),))


class Stage:
    def __init__(self, name, file, limit, boss_frame, boss_hp, clock, bonus_easy, bonus_normal):
        self.name, self.file, self.limit = name, file, limit
        # boss_frame: the boss's first frame is the one after it
        self.boss_frame, self.boss_hp, self.clock = boss_frame, boss_hp, clock
        self.bonus = {"easy": bonus_easy, "normal": bonus_normal}


STAGES = [
    Stage("Origin", "Stage0.ves", 2200, 2400, 6000, BossClock(), 2000, 1500),
    Stage("Chaos", "Stage1.ves", 5000, 5000, 7000, BossClock(), 2000, 1500),
    Stage("Mirage", "Stage2.ves", 8000, 7200, 10000, MIRAGE_CLOCK, 2400, 1800),
    Stage("Mebius", "Stage3.ves", 10000, 10180, 15000, BossClock(), 2000, 1500),
    Stage("Eschatology", "Stage4.ves", 7200, 7440, 20000, ESCHATOLOGY_CLOCK, 0, 0),
]
# The longest fight counted, frame by frame: 200000 frames are 83 minutes of play, far beyond any
# real fight, and take well under a second to count.
MAX_FIGHT_HITS = 200000
ESCHATOLOGY_DRAIN_AFTER = 80  # frames from the jump to 39390 until the drain stops at 39470
# The numbers each kind of line holds in the shipped schedules, the ones read here among them.
NUMBERS_OF = {"S": 2, "s": 1, "T": 15, "R": 16, "N": 16, "F": 16}


def parse_numbers(text):
    return [int(p) if p.strip().lstrip("-").isdigit() else 0 for p in text.strip().split(",")]


def schedule(path, limit):
    """(spawn lines, lines that come for a fast player as (frame, type)) of one schedule file."""
    window = None
    condition = None
    spawn_lines = 0
    used = {}  # group -> first frame a member of it comes
    lines = []
    try:
        with open(path, encoding="ascii") as f:
            text = f.read()
    except OSError as e:
        fail(f"{path}: {e.strerror or e}")
    except UnicodeDecodeError:
        fail(f"{path}: not a schedule (not ASCII text)")
    for number, raw in enumerate(text.split("\n"), 1):
        letter, n = raw[:1], parse_numbers(raw[1:]) if raw[1:].strip() else []
        if len(n) < NUMBERS_OF.get(letter, 0):
            fail(f"{path}: line {number}: {letter} takes {NUMBERS_OF[letter]} comma-separated numbers, "
                 f"not {len(n)}")
        if letter == "S":
            window = (n[0], n[1])
        elif letter == "E":
            window = None
        elif letter == "s":
            condition = n[0]
        elif letter == "e":
            condition = None
        elif letter in "TRNF" and letter:
            spawn_lines += 1
            lines.append((letter, n, window, condition))
    # Lines in frame order; F lines come some frames after their group is cleared, taken here as
    # the frame after its last member came.
    came = []
    last_member = {}
    for letter, n, window, condition in lines:
        if letter == "T":
            frame, values = n[0], n[1:15]
        elif letter in "RN":
            frame, values = n[1], n[2:16]
        else:
            frame, values = None, n[2:16]
        if frame is None:
            continue
        if letter == "R":
            continue  # the group is gone before this comes
        group = values[11] if len(values) > 11 else 0
        if letter == "N" and n[0] in used and used[n[0]] < frame:
            continue
        if window and not window[0] <= frame <= window[1]:
            continue
        if not 0 < frame < limit:
            continue
        came.append((frame, values[9]))
        if group > 0:
            used.setdefault(group, frame)
            last_member[group] = max(last_member.get(group, 0), frame)
    for letter, n, window, condition in lines:
        if letter != "F" or n[0] not in last_member:
            continue
        frame = last_member[n[0]] + n[1]
        if frame < limit and (not window or window[0] <= frame <= window[1]):
            came.append((frame, n[11]))
    return spawn_lines, came


def stage_rows(folder, difficulty, kills_of, guardians_of, damage_of):
    """Rows of (stage, kills, lines, percent, net ms of the stage, time left after it); the player's
    kills, guardians shot down and damage a frame come from the three functions, each given the
    stage and what its schedule sends."""
    rows = []
    left = START_MS
    for n, stage in enumerate(STAGES):
        spawn_lines, came = schedule(os.path.join(folder, stage.file), stage.limit)
        kills = kills_of(n, came)
        guardians = guardians_of(n, came)
        percent = kills * 100 // spawn_lines if spawn_lines else 0
        # The clock drains until the killing hit; the death sequence freezes it.
        frames = stage.boss_frame + stage.clock.fight_frames(stage.boss_hp, damage_of(n))
        if stage.name == "Eschatology":
            frames += ESCHATOLOGY_DRAIN_AFTER
        gain = (kills + guardians) * NETDOWN_MS + min(percent, 120) * stage.bonus[difficulty]
        net = gain - frames * DRAIN_MS
        left += net
        rows.append((stage.name, kills, spawn_lines, percent, net, left))
    return rows


def run(folder, difficulty, share, damage):
    """The rows of a player who kills `share` % of what comes, shoots down every guardian and deals
    `damage` tenths of a hit point a frame."""
    return stage_rows(
        folder,
        difficulty,
        lambda n, came: sum(1 for _, t in came if t in KILL_TYPES) * share // 100,
        lambda n, came: sum(1 for _, t in came if t in GUARDIAN_TYPES),
        lambda n: damage / 10,
    )


def fail(text):
    """Ends the script with one line on stderr and status 2, as a bad command line does."""
    print(f"stage_budget.py: {text}", file=sys.stderr)
    sys.exit(2)


class Parser(argparse.ArgumentParser):
    """Refuses a command line it cannot take with one line, as the script's own checks do, in place
    of argparse's usage and error lines."""

    def error(self, message):
        fail(f"{message}; --help lists the options")


def numbers(flag, text, count, kind, allowed, valid):
    """The comma-separated values of a flag, one for every stage or one for all; a bad one ends
    the script with a line that names the flag and says what it takes."""
    try:
        values = [kind(v) for v in text.split(",")]
    except ValueError:
        values = None
    if values is None or not all(valid(v) for v in values):
        fail(f"{flag} {text}: {allowed}, comma-separated")
    if len(values) == 1:
        values *= count
    if len(values) != count:
        fail(f"{flag} {text}: one value or {count}")
    return values


def check_damage(text, damage):
    """Refuses a damage that would keep a fight going for more than MAX_FIGHT_HITS frames, where
    the simulation, one frame at a time, would no longer end in a moment."""
    # Compared unrounded: the hits needed round up to more than the bound just when they are more, and
    # a damage so small that they overflow to infinity cannot be rounded.
    short = [stage for stage, d in zip(STAGES, damage) if stage.boss_hp / d > MAX_FIGHT_HITS]
    if short:
        stage = max(short, key=lambda s: s.boss_hp)
        fail(f"--damage {text}: at least {stage.boss_hp / MAX_FIGHT_HITS:g} a frame against {stage.name}'s "
             f"boss ({stage.boss_hp} hit points in at most {MAX_FIGHT_HITS} frames)")


def print_rows(rows):
    print(f"  {'stage':<12} {'kills':>5} {'lines':>5} {'kill%':>5} {'net s':>7} {'left s':>7}")
    for name, kills, lines, percent, net, left in rows:
        print(f"  {name:<12} {kills:>5} {lines:>5} {percent:>5} {net / 1000:>7.1f} {left / 1000:>7.1f}")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = Parser(description="Time left after each stage.")
    parser.add_argument("folder", nargs="?", default=os.path.join(root, "assets", "stages"))
    parser.add_argument("--difficulty", choices=("easy", "normal"), default="easy")
    parser.add_argument("--kills", help="the kills of each of the five stages, comma-separated")
    parser.add_argument("--guardians", type=int, default=0, help="guardians of Eschatology shot down")
    parser.add_argument(
        "--damage", default="4", help="hit points a frame in which each boss can be hit (one or five)"
    )
    args = parser.parse_args()
    folder = args.folder
    if not os.path.isdir(folder):
        fail(f"{folder}: no such folder (the folder of the stage schedules, Stage0.ves to Stage4.ves)")
    if args.guardians < 0:
        fail(f"--guardians {args.guardians}: a whole number from 0")
    if args.kills:
        kills = numbers("--kills", args.kills, len(STAGES), int, "whole numbers from 0", lambda k: k >= 0)
        damage = numbers("--damage", args.damage, len(STAGES), float, "finite numbers above 0",
                         lambda d: 0 < d < math.inf)
        check_damage(args.damage, damage)
        last = len(STAGES) - 1
        rows = stage_rows(
            folder,
            args.difficulty,
            lambda n, came: kills[n],
            lambda n, came: args.guardians if n == last else 0,
            lambda n: damage[n],
        )
        print(f"{args.difficulty}, kills {args.kills}, guardians {args.guardians}, damage {args.damage}:")
        print_rows(rows)
        return
    players = [("perfect", 100, 65), ("good", 90, 40)]  # kill share %, damage in 1/10 hit points
    # Every schedule is read before the first line is printed.
    tables = [
        (label, [(player, run(folder, difficulty, share, damage)) for player, share, damage in players])
        for difficulty, label in (("easy", "VeryEasy/Easy"), ("normal", "Normal and harder"))
    ]
    for label, table in tables:
        print(f"{label}:")
        print(f"  {'stage':<12} {'player':<8} {'kills':>5} {'lines':>5} {'kill%':>5} {'net s':>7} {'left s':>7}")
        for player, rows in table:
            for name, kills, lines, percent, net, left in rows:
                mark = "  (out of time)" if left <= 0 else ""
                print(f"  {name:<12} {player:<8} {kills:>5} {lines:>5} {percent:>5} {net / 1000:>7.1f} "
                      f"{left / 1000:>7.1f}{mark}")
        print()


if __name__ == "__main__":
    main()
