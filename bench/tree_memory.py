#!/usr/bin/env python3
"""The memory of a group of processes, printed as "PSS_KIB OWN_KIB".

PSS_KIB adds up the processes' PSS (/proc/PID/smaps_rollup): a page shared
with N processes counts 1/N, also when the others are outside the group, so
it falls as other programs on the machine map the same libraries.

OWN_KIB counts every page resident in one of the processes once, whoever else
maps it: the memory the group would take on a machine of its own. It needs
the physical frame numbers of /proc/PID/pagemap (root); without them it is 0.

Usage: tree_memory.py PID...
"""
import array
import sys

PAGE = 4096
PRESENT = 1 << 63
FRAME = (1 << 55) - 1


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def resident_ranges(pid):
    """The address ranges of the mappings that have resident pages."""
    ranges = []
    start = end = None
    with open(f"/proc/{pid}/smaps") as smaps:
        for line in smaps:
            first = line.split(None, 1)[0]
            if "-" in first and not first.endswith(":"):
                low, high = first.split("-")
                start, end = int(low, 16), int(high, 16)
            elif first == "Rss:" and int(line.split()[1]) > 0:
                ranges.append((start, end))
    return ranges


def add_frames(pid, frames):
    """Adds the frames of the process's resident pages; False when the system hides them."""
    seen_any = False
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end in resident_ranges(pid):
            pagemap.seek(start // PAGE * 8)
            entries = array.array("Q")
            entries.frombytes(pagemap.read((end - start) // PAGE * 8))
            for entry in entries:
                if entry & PRESENT:
                    frame = entry & FRAME
                    if frame:
                        seen_any = True
                        frames.add(frame)
    return seen_any


def main(pids):
    pss = sum(pss_kib(pid) for pid in pids)
    frames = set()
    visible = True
    for pid in pids:
        try:
            visible = add_frames(pid, frames) and visible
        except OSError:
            pass  # the process has ended meanwhile
    own = len(frames) * PAGE // 1024 if visible else 0
    print(pss, own)


if __name__ == "__main__":
    main(sys.argv[1:])
