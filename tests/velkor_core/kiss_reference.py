#!/usr/bin/env python3
"""Reference values of the KISS stream, written apart from the C++ code.

Prints the first draws of the unseeded stream, after seeds 0 and 42, and of the
range helpers, as C++ initialisers for KissTest.
"""
import struct

M = 0xFFFFFFFF


class Kiss:
    def __init__(self, x=123456789):
        self.x, self.y, self.z, self.c = x, 362436000, 521288629, 7654321

    def next(self):
        self.y ^= (self.y << 13) & M
        self.y ^= self.y >> 17
        self.y ^= (self.y << 5) & M
        self.x = (69069 * self.x + 12345) & M
        t = 698769069 * self.z + self.c
        self.z, self.c = t & M, t >> 32
        return (self.x + self.y + self.z) & M


def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]


def rand_int(k, lo, hi):
    if lo == hi:
        return lo
    r = k.next()
    span = f32(f32(f32(hi) - 1.0) - f32(lo))
    return int(span * (r / 4294967295.0) + lo + 0.5)


k = Kiss()
print("unseeded:", ", ".join(str(k.next()) for _ in range(6)))
k = Kiss(1)
print("seed0:", ", ".join(str(k.next()) for _ in range(3)))
k = Kiss(42)
print("seed42:", ", ".join(str(k.next()) for _ in range(3)))
k = Kiss(7)
print("int7_0_10:", ", ".join(str(rand_int(k, 0, 10)) for _ in range(12)))
k = Kiss(7)
print("range7:", ", ".join(repr((k.next() / 4294967295.0) * (3.5 - -1.0) + -1.0) for _ in range(3)))
