#!/usr/bin/env python3
"""Checks scripts/stage_budget.py: its boss fights and its rows against figures worked out by hand,
and that bad arguments end in one line on stderr.

    test_stage_budget.py SCRIPT
"""

import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = None  # set from the command line
budget = None  # the script, loaded as a module

# The script's own refusals must come at once; this only keeps a hang from holding the suite.
HANG_GUARD_S = 60


def load(path):
    # Imported, the script would leave its compiled form in scripts/__pycache__.
    sys.dont_write_bytecode = True
    spec = importlib.util.spec_from_file_location("stage_budget", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def run_script(*args):
    return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True,
                          timeout=HANG_GUARD_S)


class FightFrames(unittest.TestCase):
    """Frames from a boss's first to the one of its killing hit, counted by hand from its clock."""

    def test_known_fights(self):
        mirage, eschatology, plain = budget.MIRAGE_CLOCK, budget.ESCHATOLOGY_CLOCK, budget.BossClock()
        cases = [
            # Hit in every frame: one frame a hit, the last one rounded up.
            ("plain", plain, 6000, 4, 1500),
            ("plain, a part hit", plain, 6000, 7, 858),
            # 81 frames of assembly (ages 0 to 80), then 5000 hits.
            ("Eschatology", eschatology, 20000, 4, 81 + 5000),
            # Mirage, 100 hits: 9 at ages 60-68, the other 91 from age 87, the last at age 177.
            ("Mirage, before its sweeps", mirage, 10000, 100, 178),
            # Mirage at 7.5, 1334 hits. 962 by age 1039 (60-68 and 87-1039), 12 at 1040-1051, 26
            # at 1068-1093: the quarter is reached at 1093, inside the sweeps, so no jump yet.
            # 26 + 25 + 25 + 53 between the sweeps' windows to age 1440 make 1129; age 1441 hits
            # and jumps; the other 204 from age 3001: 1442 frames + 204.
            ("Mirage, a quarter left in its sweeps", mirage, 10000, 7.5, 1442 + 204),
            # Mirage at 3, 3334 hits: 2169 by its loop at age 2480 (2481 frames, 312 out of
            # reach); from age 201 the quarter (hit 2500) comes at 531, age 532 hits and jumps;
            # the other 833 from age 3001: 2481 + 332 + 833.
            ("Mirage, once round its loop", mirage, 10000, 3, 2481 + 332 + 833),
            # Mirage at 2, 5000 hits: 2169 by the loop, 839 more at ages 201-1039, 165 at
            # 1040-1440 (the second round's windows: 12, 25, 25, 25, 25, 53), the quarter (hit
            # 3750) at 2017; age 2018 hits and jumps, the other 1249 from 3001:
            # 2481 + 1818 (ages 201-2018) + 1249.
            ("Mirage, its second round's sweeps", mirage, 10000, 2, 2481 + 1818 + 1249),
        ]
        for name, clock, hp, damage, frames in cases:
            with self.subTest(name):
                self.assertEqual(clock.fight_frames(hp, damage), frames)


# Spawn lines of the fixture's five schedules (frame 0: none of them comes in play).
FIXTURE_LINES = [8, 10, 16, 20, 25]


def write_fixture(folder, first_stage_lines=""):
    """The five small schedules of FIXTURE_LINES, the first one's text put before its lines."""
    for n, count in enumerate(FIXTURE_LINES):
        with open(os.path.join(folder, f"Stage{n}.ves"), "w", encoding="ascii") as f:
            f.write((first_stage_lines if n == 0 else "") + "T0,0,0,0,0,0,0,0,0,0,1,0,0,0,0\n" * count)


class KnownRun(unittest.TestCase):
    """One player on Easy, over five small schedules, each row worked out by hand."""

    def test_rows(self):
        with tempfile.TemporaryDirectory() as folder:
            write_fixture(folder)
            out = run_script("--difficulty", "easy", "--kills", "8,5,20,7,30", "--guardians", "2",
                             "--damage", "4,5,2,6,8", folder)
        self.assertEqual(out.returncode, 0, out.stderr)
        # net = (kills + guardians) x 500 + min(kill %, 120) x bonus - frames x 25, in ms.
        # Origin: 8 x 500 + 100 x 2000 - (2400 + 1500) x 25 = 106500.
        # Chaos: 5 x 500 + 50 x 2000 - (5000 + 1400) x 25 = -57500.
        # Mirage: 20 x 500 + 120 (of 125) x 2400 - (7200 + 5548) x 25 = -20700.
        # Mebius: 7 x 500 + 35 x 2000 - (10180 + 2500) x 25 = -243500.
        # Eschatology: (30 + 2) x 500 + 0 - (7440 + 81 + 2500 + 80) x 25 = -236525.
        self.assertEqual(
            out.stdout.splitlines(),
            [
                "easy, kills 8,5,20,7,30, guardians 2, damage 4,5,2,6,8:",
                "  stage        kills lines kill%   net s  left s",
                "  Origin           8     8   100   106.5   286.5",
                "  Chaos            5    10    50   -57.5   229.0",
                "  Mirage          20    16   125   -20.7   208.3",
                "  Mebius           7    20    35  -243.5   -35.2",
                "  Eschatology     30    25   120  -236.5  -271.7",
            ],
        )


class Refusals(unittest.TestCase):
    """A bad argument or schedule ends the script at once with one line that names it, and status 2."""

    def assert_refused(self, args, expected):
        out = run_script(*args)
        self.assertEqual(out.returncode, 2, out.stderr)
        self.assertEqual(out.stdout, "")
        self.assertEqual(len(out.stderr.splitlines()), 1, out.stderr)
        self.assertIn(expected, out.stderr)

    def test_short_schedule_lines(self):
        cases = [
            ("S 5\n", "line 1: S takes 2 comma-separated numbers, not 1"),
            ("; a comment\ns\n", "line 2: s takes 1 comma-separated numbers, not 0"),
            ("T10,1\n", "line 1: T takes 15 comma-separated numbers, not 2"),
            ("R1,10,0,0,0,0,0,0,0,0,0,1,0,0,0\n", "line 1: R takes 16 comma-separated numbers, not 15"),
            ("N1\n", "line 1: N takes 16"),
            ("F1,10,0,0,0,0,0,0,0,0,0,1\n", "line 1: F takes 16"),
        ]
        for text, expected in cases:
            with self.subTest(text), tempfile.TemporaryDirectory() as folder:
                write_fixture(folder, text)
                self.assert_refused([folder], f"{os.path.join(folder, 'Stage0.ves')}: {expected}")

    def test_bad_arguments(self):
        with tempfile.TemporaryDirectory() as empty:
            missing = os.path.join(empty, "none")
            cases = [
                (["--kills", "many"], "--kills many: whole numbers from 0"),
                (["--kills", "1,,2,3,4"], "--kills 1,,2,3,4: whole numbers from 0"),
                (["--kills", "-1"], "--kills -1: whole numbers from 0"),
                (["--kills", "1,2"], "--kills 1,2: one value or 5"),
                (["--kills", "1", "--damage", "0"], "--damage 0: finite numbers above 0"),
                (["--kills", "1", "--damage", "nan"], "--damage nan: finite numbers above 0"),
                (["--kills", "1", "--damage", "4,4"], "--damage 4,4: one value or 5"),
                # Counted frame by frame, this fight would take hours to count.
                (["--kills", "1", "--damage", "1e-6"], "--damage 1e-6: at least 0.1 a frame"),
                (["--kills", "1", "--damage", "4,0.01,4,4,4"], "at least 0.035 a frame against Chaos"),
                # So few hit points a frame that the hits needed overflow.
                (["--kills", "1", "--damage", "5e-324"], "--damage 5e-324: at least 0.1 a frame"),
                # The command line argparse itself refuses.
                (["--difficulty", "hard"], "argument --difficulty: invalid choice: 'hard'"),
                (["--guardians", "x"], "argument --guardians: invalid int value: 'x'"),
                (["--kills"], "argument --kills: expected one argument"),
                (["--frob"], "unrecognized arguments: --frob; --help lists the options"),
                ([empty, empty], "unrecognized arguments: "),
                (["--guardians", "-1"], "--guardians -1: a whole number from 0"),
                (["--kills", "1", missing], f"{missing}: no such folder"),
                ([missing], f"{missing}: no such folder"),
                (["--kills", "1", empty], f"{os.path.join(empty, 'Stage0.ves')}: No such file"),
                ([empty], f"{os.path.join(empty, 'Stage0.ves')}: No such file"),
            ]
            for args, expected in cases:
                with self.subTest(" ".join(args)):
                    self.assert_refused(args, expected)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: test_stage_budget.py SCRIPT")
    SCRIPT = sys.argv.pop(1)
    budget = load(SCRIPT)
    unittest.main()
