#!/usr/bin/env python3
"""Compares our MIDI file reader with mido's, an independent one, on generated files.

    compare_midi_readers.py DUMPER [--files N] [--seed S]

DUMPER is midi_dump, which prints what plat::ReadMidiFile makes of each file. The files are
written byte by byte here (not by mido, whose writer never uses running status after a meta
event), in formats 0 and 1 with up to six tracks: every kind of channel message, running status
before and after meta and system-exclusive events, note-ons of velocity 0, tempo changes in any
track, meta messages of one- and two-byte lengths, deltas of one to four bytes up to the largest
(0x0FFFFFFF), equal times across tracks, and tracks that reach the end of their chunk without an
end-of-track event. The same seed writes the same files.

mido's side is its parse (MidiFile(...).tracks); the times are worked out here from it, exactly,
in fractions of a microsecond: the tracks merged by time, the file's track order kept at equal
times (a stable sort), each tempo change, from whichever track, applied from its time on. That is
how our reader merges and times a piece, and how mido's own iteration of a file does it too, but
that iteration fails on a meta message of an unknown type (UnknownMetaMessage.copy, mido
1.2.10). Both lists are compared message by message in order: status and data bytes as they
stand (a note-on of velocity 0 stays a note-on in both), times within 1 microsecond, and the
length (the latest end of track). Every file written here is whole, so our reader must call none
of them damaged (a track that ends without an end-of-track event has not broken off).

Where mido 1.2.10 reads otherwise, the files keep out of its way:
- it takes a system-exclusive event for the running status (read_track keeps 0xF0 and 0xF7 as
  the last status), so a data byte after one is dropped and the next read as the length of
  another system-exclusive event. Our reader carries the channel status over it, as over a meta
  event; the files write a status byte after a system-exclusive event, and the reader's own
  suite covers running status there.
- it gives a meta message of an unknown type no delta time (build_meta_message drops it), so
  the files write those at delta 0.

Exits 1 on any difference, naming the file, and when the generated files miss any of the cases
above.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile
from fractions import Fraction

try:
    import mido
except ImportError:
    sys.exit("compare_midi_readers: mido is missing (Debian: python3-mido, which scripts/setup.sh installs)")

DEFAULT_TEMPO = 500000
# Our reader keeps later times at 2^40 us; the files stay well below it.
TIME_BUDGET_US = 1 << 39


def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def be(n, size):
    return n.to_bytes(size, "big")


class Coverage:
    NAMES = [
        "running status after a meta event",
        "running status before a meta event",
        "running status before a system-exclusive event",
        "system-exclusive event (0xF0)",
        "system-exclusive escape (0xF7)",
        "note-on of velocity 0",
        "tempo change outside the first track",
        "tempo change in a format 0 file",
        "meta length of two bytes",
        "delta of two bytes",
        "delta of three bytes",
        "delta of four bytes",
        "the largest delta",
        "channel message at a time another track also has one",
        "format 0 file",
        "format 1 file of several tracks",
        "track without an end-of-track event",
    ]

    def __init__(self):
        self.counts = {name: 0 for name in self.NAMES}

    def add(self, name, n=1):
        self.counts[name] += n

    def missing(self):
        return [name for name, n in self.counts.items() if n == 0]


class TrackWriter:
    def __init__(self, rng, cov, budget_ticks):
        self.rng = rng
        self.cov = cov
        self.budget = budget_ticks  # ticks this track may still take
        self.body = bytearray()
        self.tick = 0
        self.running = None  # the channel status a data byte would repeat
        self.may_omit = False  # False after a system-exclusive event: mido loses the status there
        self.last_was_running = False
        self.after_meta = False
        self.channel_ticks = []

    def delta(self):
        rng = self.rng
        r = rng.random()
        if r < 0.30:
            d = 0
        elif r < 0.55:
            d = rng.choice([24, 48, 96, 192])  # shared beats make equal times across tracks
        elif r < 0.80:
            d = rng.randrange(1, 0x80)
        elif r < 0.93:
            d = rng.randrange(0x80, 1 << 14)
        elif r < 0.975:
            d = rng.randrange(1 << 14, 1 << 21)
        elif r < 0.99:
            d = rng.randrange(1 << 21, 1 << 28)
        else:
            d = (1 << 28) - 1
        if d > self.budget:
            d = rng.randrange(0, 0x80)
            d = min(d, self.budget)
        self.budget -= d
        self.tick += d
        size = len(vlq(d))
        if size > 1:
            self.cov.add(("delta of two bytes", "delta of three bytes", "delta of four bytes")[size - 2])
        if d == (1 << 28) - 1:
            self.cov.add("the largest delta")
        self.body += vlq(d)

    def channel(self):
        rng = self.rng
        if self.running is not None and rng.random() < 0.5:
            status = self.running
        else:
            status = rng.choice([0x80, 0x90, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0]) | rng.randrange(16)
        kind = status & 0xF0
        if kind in (0xC0, 0xD0):
            data = [rng.randrange(128)]
        elif kind == 0x90:
            data = [rng.randrange(128), 0 if rng.random() < 0.3 else rng.randrange(1, 128)]
            if data[1] == 0:
                self.cov.add("note-on of velocity 0")
        else:
            data = [rng.randrange(128), rng.randrange(128)]
        self.delta()
        omit = status == self.running and self.may_omit and rng.random() < 0.85
        if not omit:
            self.body.append(status)
        elif self.after_meta:
            self.cov.add("running status after a meta event")
        self.body += bytes(data)
        self.running = status
        self.may_omit = True
        self.last_was_running = omit
        self.after_meta = False
        self.channel_ticks.append(self.tick)

    def meta(self, type_byte, data, delta=True):
        if self.last_was_running:
            self.cov.add("running status before a meta event")
        if delta:
            self.delta()
        else:
            self.body += vlq(0)
        self.body += bytes([0xFF, type_byte]) + vlq(len(data)) + bytes(data)
        if len(vlq(len(data))) > 1:
            self.cov.add("meta length of two bytes")
        self.last_was_running = False
        self.after_meta = True

    def tempo(self, max_tempo):
        rng = self.rng
        r = rng.random()
        value = 1 if r < 0.05 else max_tempo if r < 0.15 else rng.randrange(50000, max_tempo + 1)
        self.meta(0x51, be(value, 3))

    def other_meta(self):
        rng = self.rng
        r = rng.random()
        if r < 0.45:
            length = rng.randrange(128, 300) if rng.random() < 0.2 else rng.randrange(0, 20)
            self.meta(rng.randrange(0x01, 0x08), [rng.randrange(0x20, 0x7F) for _ in range(length)])
        elif r < 0.6:
            self.meta(0x58, [rng.randrange(1, 13), rng.randrange(0, 5), 24, 8])
        elif r < 0.7:
            self.meta(0x21, [rng.randrange(16)])
        elif r < 0.85:
            self.meta(0x7F, [rng.randrange(128) for _ in range(rng.randrange(1, 8))])
        else:
            # mido gives a meta message of an unknown type no delta time.
            self.meta(0x60, [rng.randrange(256) for _ in range(rng.randrange(0, 6))], delta=False)

    def sysex(self):
        rng = self.rng
        if self.last_was_running:
            self.cov.add("running status before a system-exclusive event")
        self.delta()
        payload = [rng.randrange(128) for _ in range(rng.randrange(0, 12))]
        if rng.random() < 0.7:
            self.body += bytes([0xF0]) + vlq(len(payload) + 1) + bytes(payload) + bytes([0xF7])
            self.cov.add("system-exclusive event (0xF0)")
        else:
            self.body += bytes([0xF7]) + vlq(len(payload)) + bytes(payload)
            self.cov.add("system-exclusive escape (0xF7)")
        self.may_omit = False
        self.last_was_running = False
        self.after_meta = False

    def end(self, with_event=True):
        events, counted = len(self.body), dict(self.cov.counts)
        self.delta()  # drawn either way, so that the seed goes on to write the same files
        if with_event:
            self.body += bytes([0xFF, 0x2F, 0x00])
        else:
            del self.body[events:]
            self.cov.counts = counted
            self.cov.add("track without an end-of-track event")
        return b"MTrk" + be(len(self.body), 4) + bytes(self.body)


def generate(rng, cov, ends):
    """One file's bytes. ends decides which tracks go without an end-of-track event, apart from rng
    so that the rest of each file stays what the seed wrote before that case was added."""
    fmt = 0 if rng.random() < 0.3 else 1
    tracks = 1 if fmt == 0 else rng.randrange(2, 7)
    division = rng.choice([1, 24, 96, 120, 192, 384, 480, 960, 0x7FFF, rng.randrange(1, 0x8000)])
    max_tempo = rng.choice([DEFAULT_TEMPO, 1000000, 2000000, 0xFFFFFF])
    budget = TIME_BUDGET_US * division // max_tempo
    cov.add("format 0 file" if fmt == 0 else "format 1 file of several tracks")
    chunks = []
    writers = []
    for index in range(tracks):
        w = TrackWriter(rng, cov, budget)
        for _ in range(rng.randrange(1, 150)):
            r = rng.random()
            if r < 0.66:
                w.channel()
            elif r < 0.74:
                w.tempo(max_tempo)
                if index > 0:
                    cov.add("tempo change outside the first track")
                elif fmt == 0:
                    cov.add("tempo change in a format 0 file")
            elif r < 0.90:
                w.other_meta()
            else:
                w.sysex()
        chunks.append(w.end(with_event=ends.random() >= 0.1))
        writers.append(w)
    for i, w in enumerate(writers):
        others = set()
        for j, o in enumerate(writers):
            if j != i:
                others.update(o.channel_ticks)
        cov.add("channel message at a time another track also has one", sum(t in others for t in w.channel_ticks))
    header = b"MThd" + be(6, 4) + be(fmt, 2) + be(tracks, 2) + be(division, 2)
    return header + b"".join(chunks)


def ours(dumper, paths):
    """What midi_dump prints, by file: ([(us, bytes)], length us, why broken or None), or None
    when refused."""
    out = subprocess.run([dumper] + paths, check=True, capture_output=True, text=True).stdout
    pieces = {}
    current = None
    for line in out.splitlines():
        words = line.split()
        if words[0] == "file":
            current = line[5:]
            pieces[current] = ([], None, None)
        elif words[0] == "refused":
            pieces[current] = None
        elif words[0] == "length":
            pieces[current] = (pieces[current][0], int(words[1]), None)
        elif words[0] == "broken":
            pieces[current] = pieces[current][:2] + (line[7:],)
        else:
            pieces[current][0].append((int(words[0]), tuple(int(w) for w in words[1:])))
    return pieces


def theirs(path):
    """mido's messages and length: ([(us, bytes)], length us), times as exact fractions."""
    mid = mido.MidiFile(path)
    timed = []
    for track in mid.tracks:
        tick = 0
        for msg in track:
            tick += msg.time
            timed.append((tick, msg))
    timed.sort(key=lambda t: t[0])  # stable: equal times keep the file's track order
    tempo, tempo_tick, tempo_us = DEFAULT_TEMPO, 0, Fraction(0)
    messages = []
    us = Fraction(0)
    for tick, msg in timed:
        us = tempo_us + Fraction((tick - tempo_tick) * tempo, mid.ticks_per_beat)
        if msg.type == "set_tempo":
            tempo, tempo_tick, tempo_us = msg.tempo, tick, us
        elif not msg.is_meta and msg.type != "sysex":
            messages.append((us, tuple(msg.bytes())))
    return messages, us


def differences(name, our, their):
    if our is None:
        return ["%s: our reader refused it" % name]
    found = []
    ours_list, our_length, broken = our
    if broken:
        found.append("%s: our reader calls it damaged (%s)" % (name, broken))
    their_list, their_length = their
    if len(ours_list) != len(their_list):
        found.append("%s: %d messages against mido's %d" % (name, len(ours_list), len(their_list)))
    for i, (a, b) in enumerate(zip(ours_list, their_list)):
        if a[1] != b[1] or abs(a[0] - b[0]) > 1:
            found.append("%s: message %d: ours %d us %s, mido's %.3f us %s" % (name, i, a[0], a[1], float(b[0]), b[1]))
            break
    if abs(our_length - their_length) > 1:
        found.append("%s: length %d us, mido's %.3f us" % (name, our_length, float(their_length)))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[1].strip())
    parser.add_argument("dumper")
    parser.add_argument("--files", type=int, default=300)
    parser.add_argument("--seed", type=int, default=45)
    args = parser.parse_args()

    rng = random.Random(args.seed)
    ends = random.Random(args.seed + 1)
    cov = Coverage()
    with tempfile.TemporaryDirectory(prefix="midi_compare.") as folder:
        paths = []
        for i in range(args.files):
            path = os.path.join(folder, "g%04d.mid" % i)
            with open(path, "wb") as f:
                f.write(generate(rng, cov, ends))
            paths.append(path)
        our = ours(args.dumper, paths)
        found = []
        messages = 0
        for path in paths:
            their = theirs(path)
            messages += len(their[0])
            found += differences(os.path.basename(path), our.get(path), their)

    print("%d files (seed %d), %d channel messages compared" % (args.files, args.seed, messages))
    for name in Coverage.NAMES:
        print("  %6d  %s" % (cov.counts[name], name))
    for line in found[:20]:
        print(line)
    if found:
        print("%d differences" % len(found))
    missing = cov.missing()
    if missing:
        print("the files miss: " + ", ".join(missing))
    return 1 if found or missing else 0


if __name__ == "__main__":
    sys.exit(main())
