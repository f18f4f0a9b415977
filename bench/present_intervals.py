#!/usr/bin/env python3
"""Frame intervals from a present_times.c log: the share within 25 +/- 2 ms, the longest gaps, and
the frames while a piece of music was opened and just after it started (a MIDI piece: around its
start, which is all the log holds of it). When the log has the
presents' starts ("begin"), also how long a present took, and for each interval longer than
27 ms whether its present started late (the frame came late) or took long (the present did)."""
import sys

times, loads, plays, begins = [], [], [], []
begin = None
for line in open(sys.argv[1]):
    fields = line.split()
    if not fields:
        continue
    if fields[0] == "load" and len(fields) == 3:
        loads.append((int(fields[1]), int(fields[2])))
    elif fields[0] == "play" and len(fields) == 2:
        plays.append(int(fields[1]))
    elif fields[0] == "begin" and len(fields) == 2:
        begin = int(fields[1])
    elif fields[0].isdigit():
        times.append(int(fields[0]))
        begins.append(begin)
        begin = None
gaps = [(b - a) / 1000.0 for a, b in zip(times, times[1:])]
if not gaps:
    sys.exit("no presents")
t0 = times[0]


def share(gs):
    return 100.0 * sum(1 for g in gs if 23.0 <= g <= 27.0) / len(gs) if gs else 100.0


print(f"presents {len(times)}  span {(times[-1] - t0) / 1e6:.1f} s  "
      f"within 25+/-2 ms {share(gaps):.1f} %  mean {sum(gaps) / len(gaps):.2f} ms")
worst = sorted(range(len(gaps)), key=lambda i: -gaps[i])[:5]
print("longest: " + ", ".join(f"{gaps[i]:.1f} ms at {(times[i] - t0) / 1e6:.1f} s" for i in sorted(worst)))
# A music start: from the opening of the piece to one second after it began to play.
opened = set()
for start, end in loads:
    play = next((p for p in plays if p >= end), end)
    opened.add(play)
    during = [g for g, b in zip(gaps, times[1:]) if start <= b <= play + 1000000]
    print(f"music opened at {(start - t0) / 1e6:.2f} s in {(end - start) / 1000:.0f} ms: {len(during)} frames, "
          f"within {share(during):.1f} %, longest {max(during, default=0):.1f} ms")
# A MIDI piece logs only its play: its open came just before it, so the frames from one second
# before the play to one second after.
for play in plays:
    if play in opened:
        continue
    during = [g for g, b in zip(gaps, times[1:]) if play - 1000000 <= b <= play + 1000000]
    print(f"music started at {(play - t0) / 1e6:.2f} s: {len(during)} frames, "
          f"within {share(during):.1f} %, longest {max(during, default=0):.1f} ms")
# Where the late frames came from: an interval is the previous present's end to this one's end,
# so it is long either because this present started late or because it took long.
if all(b is not None for b in begins):
    took = sorted((t - b) / 1000.0 for t, b in zip(times, begins))
    print(f"present took: median {took[len(took) // 2]:.2f} ms  90 % {took[len(took) * 9 // 10]:.2f} ms  "
          f"99 % {took[len(took) * 99 // 100]:.2f} ms  max {took[-1]:.2f} ms")
    late_start = slow = 0
    for i, g in enumerate(gaps):
        if g <= 27.0:
            continue
        start_gap = (begins[i + 1] - times[i]) / 1000.0
        duration = (times[i + 1] - begins[i + 1]) / 1000.0
        if duration > g - 25.0:
            slow += 1
        elif start_gap > 25.0:
            late_start += 1
    print(f"intervals over 27 ms: {late_start + slow}, of which the present took long {slow}, "
          f"started late {late_start}")
