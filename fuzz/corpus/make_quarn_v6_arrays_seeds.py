#!/usr/bin/env python3
# Writes the seeds of quarn_v6_arrays_fuzz: a flag byte (bit 0 HE 61), a 16-bit length, that
# many bytes of the index's array block, then operations (an opcode byte, a variable byte and
# the operands quarn_v6_arrays_fuzz.cpp reads for it).
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "quarn_v6_arrays_fuzz")


def block(*records):
    out = b"".join(struct.pack("<4H", *r) for r in records)
    return out + struct.pack("<H", 0)


def seed(he, arrays, ops):
    return bytes([he]) + struct.pack("<H", len(arrays)) + arrays + ops


def define(var, kind, dim2, dim1):
    return bytes([0, var, kind]) + struct.pack("<hh", dim2, dim1)


def write(var, index, base, value):
    return bytes([3, var]) + struct.pack("<iii", index, base, value)


def read(var, index, base):
    return bytes([2, var]) + struct.pack("<ii", index, base)


seeds = {
    # The example game's two arrays, a write, a read past the end.
    "index_arrays": seed(0, block((101, 0, 99, 0), (102, 9, 9, 1)), write(1, 0, 5, 70000) + read(1, 0, 100)),
    # A 2-D array whose header is then swapped and stretched, and read again.
    "header_damage": seed(0, b"", define(3, 5, 2, 3) + bytes([4, 3, 0]) + struct.pack("<h", 0x0400) +
                          read(3, 2, 3) + bytes([4, 3, 2]) + struct.pack("<h", 0x7FFF) + read(3, 100, 0)),
    # 5,000 cells, whose header words look swapped both ways: one read, then a shuffle past the
    # end.
    "large_array_shuffle": seed(0, b"", define(0, 5, 0, 4999) + read(0, 0, 10) + bytes([5, 0]) +
                                struct.pack("<ii", 0, 9000)),
    # HE 61: byte arrays, a shuffle, the random deal and the list assignments.
    "he61_ops": seed(1, block((104, 0, 9, 1)),
                     bytes([5, 4]) + struct.pack("<ii", 1, 9) +
                     bytes([6, 5, 3]) + struct.pack("<hhh", 7, 8, 9) +
                     bytes([7, 6, 3]) + struct.pack("<h", 2) + struct.pack("<hhh", 10, 20, 30) +
                     bytes([9, 7, 1, 5]) + b"hello"),
    # The largest array the target lets one definition make, made again and again (an input of
    # 512 of them took seconds): past the target's bound for all of an input's arrays the rest
    # are passed over.
    "largest_arrays_again": seed(0, b"", b"".join(define(i % 8, 5, 63, 32767) for i in range(3))),
}

os.makedirs(here, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
