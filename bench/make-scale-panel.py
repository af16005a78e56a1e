#!/usr/bin/env python3
"""Writes a CSV of judgements for the scale benchmark: OBJECTS objects, EXPERTS experts, each judging
PAIRS distinct random pairs, the winner drawn from a Bradley-Terry model with abilities spread evenly
over [-2, 2]. The same seed gives the same file.

    bench/make-scale-panel.py OBJECTS EXPERTS PAIRS OUTPUT.csv [SEED]
"""
import math
import random
import sys


def main():
    objects, experts, pairs = (int(a) for a in sys.argv[1:4])
    output = sys.argv[4]
    rng = random.Random(int(sys.argv[5]) if len(sys.argv) > 5 else 22)
    ability = [4 * k / (objects - 1) - 2 for k in range(objects)]
    with open(output, "w", encoding="utf-8", newline="\n") as out:
        out.write("expert,code,date,first,second,winner\n")
        for e in range(experts):
            seen = set()
            while len(seen) < pairs:
                i, j = rng.sample(range(objects), 2)
                if (min(i, j), max(i, j)) in seen:
                    continue
                seen.add((min(i, j), max(i, j)))
                p = 1 / (1 + math.exp(ability[j] - ability[i]))
                winner = i if rng.random() < p else j
                out.write(f"E{e:05d},,,O{i:04d},O{j:04d},O{winner:04d}\n")


if __name__ == "__main__":
    main()
