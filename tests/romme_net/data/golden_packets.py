#!/usr/bin/env python3
"""Golden wire bytes of a few relay packets, written independently of the C++
code with struct.pack; the hex lines are pasted into PacketTest.cpp."""
import struct

SENDER = b"1" * 100
RECEIVER = b"2" * 100


def base(kind, send_time=12.5, flag=1):
    return SENDER + RECEIVER + struct.pack("<dBi", send_time, flag, kind)


def field(text, width):
    return text[:width].ljust(width, b"\0")


connection = base(0) + struct.pack("<i", 2) + field(b"QDK", 32) + struct.pack("<4i", 1, 5, 0, 0) + field(b"Ole", 15)
card = base(2) + struct.pack("<i", 6) + struct.pack("<iiiiBiBiffB", 17, 1, 16, -1, 1, 300, 1, 25, 0.5, 0.75, 1)
player = base(2) + struct.pack("<i", 7) + struct.pack("<iBBB", 3, 1, 0, 1)
next_round = base(2) + struct.pack("<i", 12) + struct.pack("<ii", -123456789, 1)

for name, packet in [("connection", connection), ("card", card), ("player", player), ("nextRound", next_round)]:
    print(name, len(packet), packet.hex())
