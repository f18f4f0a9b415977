#!/usr/bin/env python3
"""Records the demos again with the runner's automatic pilot and writes their sources.

Run after a change to the play of Origin, Chaos, Mirage or Roam (or to the pilot), then rebuild:
    scripts/record_demos.py [BUILD]
BUILD is a built tree (build/release after ./play.sh, build/debug after ./test.sh); without it, the
one of those two built last. Each demo is recorded from the built game folder into a save folder of
the script's own (the runner writes nothing in the game folder), so the build stays as it is.
"""
import os
import subprocess
import sys
import tempfile

DEMOS = {0: "Origin", 1: "Chaos", 2: "Mirage", 6: "Roam"}


def to_text(index, name, data):
    if len(data) < 4 or len(data) % 2:
        raise SystemExit(f"Demo{index}.rep: {len(data)} bytes is no recording")
    words = [data[i] | data[i + 1] << 8 for i in range(2, len(data), 2)]
    lines = [
        f"# The demo of {name} (stage index {index}): the ship, the weapon, then runs of pad words, one frame",
        "# each (bits 1 up, 2 down, 4 right, 8 left, 16 Z, 32 X, 64 C).",
        f"# Recorded with: vumi-run --autopilot --record-demo --start-stage {index} (the runner's automatic",
        "# pilot); scripts/record_demos.py records them all again.",
        f"ship {data[0]}",
        f"weapon {data[1]}",
    ]
    run_word, run_length = words[0], 0
    for word in words + [None]:
        if word == run_word:
            run_length += 1
            continue
        lines.append(f"{run_length} 0x{run_word:04X}")
        run_word, run_length = word, 1
    return "\n".join(lines) + "\n"


def record(build, index):
    game = os.path.join(build, "run")
    runner = os.path.join(build, "vumi-run")
    with tempfile.TemporaryDirectory(prefix="vumi-demo-") as save:
        # An empty settings file: the demos are flown on the defaults, whatever the player chose.
        open(os.path.join(save, "Config.inf"), "w").close()
        env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
        subprocess.run([runner, "--autopilot", "--record-demo", "--start-stage", str(index), "--save-folder", save],
                       cwd=game, env=env, check=True, stdout=subprocess.DEVNULL)
        # Only a recording puts it there: the shipped one stays in the game folder.
        with open(os.path.join(save, "data", f"Demo{index}.rep"), "rb") as f:
            return f.read()


def is_built(build):
    return os.path.isfile(os.path.join(build, "vumi-run")) and os.path.isdir(os.path.join(build, "run", "data"))


def choose_build(root):
    if len(sys.argv) > 1:
        build = os.path.abspath(sys.argv[1])
        if not is_built(build):
            raise SystemExit(f"{build}: no built tree (vumi-run and run/ in it); build it first")
        return build
    built = [b for b in (os.path.join(root, "build", t) for t in ("release", "debug")) if is_built(b)]
    if not built:
        raise SystemExit("no built tree: run ./play.sh or ./test.sh first, "
                         "or name one: scripts/record_demos.py BUILD")
    # The tree built last holds the play just changed.
    return max(built, key=lambda b: os.path.getmtime(os.path.join(b, "vumi-run")))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = choose_build(root)
    print(f"recording with {os.path.relpath(build, root)}")
    changed = []
    for index, name in DEMOS.items():
        text = to_text(index, name, record(build, index))
        path = os.path.join(root, "assets", "demos", f"Demo{index}.txt")
        old = None
        if os.path.exists(path):
            with open(path) as f:
                old = f.read()
        if text != old:
            changed.append(f"Demo{index}.txt")
            with open(path, "w") as f:
                f.write(text)
        print(f"Demo{index}.txt: {text.count(chr(10)) - 6} runs, {'changed' if text != old else 'as it was'}")
    if changed:
        print(f"The demos changed ({', '.join(changed)}): rebuild, so that the game folders get them.")
    else:
        print("The demos are as they were.")


if __name__ == "__main__":
    main()
