#!/usr/bin/env python3
"""Frame intervals from a present_times.c log: the share within 25 +/- 2 ms and the longest gaps."""
import sys

times = [int(line) for line in open(sys.argv[1]) if line.strip()]
gaps = [(b - a) / 1000.0 for a, b in zip(times, times[1:])]
if not gaps:
    sys.exit("no presents")
within = sum(1 for g in gaps if 23.0 <= g <= 27.0)
print(f"presents {len(times)}  span {(times[-1] - times[0]) / 1e6:.1f} s  "
      f"within 25+/-2 ms {100.0 * within / len(gaps):.1f} %  mean {sum(gaps) / len(gaps):.2f} ms")
worst = sorted(range(len(gaps)), key=lambda i: -gaps[i])[:5]
print("longest: " + ", ".join(f"{gaps[i]:.1f} ms at {(times[i] - times[0]) / 1e6:.1f} s" for i in sorted(worst)))
