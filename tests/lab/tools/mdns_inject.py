"""Sends multicast DNS responses straight to one address (unicast, from port 5353), as a hostile
or misplaced host would: "announce" claims an _http._tcp service on the sender's own address and
port 445; "garbage" sends random datagrams and mangled copies of such an announcement under
another name; "moved" announces once an _http._tcp service "Mover" whose host record holds the
address given as COUNT, as a device does when its address changes.

usage: mdns_inject.py TARGET MODE COUNT
"""
import random
import socket
import struct
import sys


def name(*labels):
    out = b""
    for label in labels:
        data = label.encode()
        out += bytes([len(data)]) + data
    return out + b"\0"


def record(owner, rtype, ttl, rdata):
    # Cache-flush on the unique records only; a service type's PTR records are shared.
    rrclass = 0x0001 if rtype == 12 else 0x8001
    return owner + struct.pack("!HHIH", rtype, rrclass, ttl, len(rdata)) + rdata


def announcement(own_address, label):
    instance = name(label, "_http", "_tcp", "local")
    host = name(label.lower(), "local")
    records = [
        record(name("_http", "_tcp", "local"), 12, 120, instance),
        record(instance, 33, 120, struct.pack("!HHH", 0, 0, 445) + host),
        record(instance, 16, 120, bytes([len(b"model=Evil")]) + b"model=Evil"),
        record(host, 1, 120, socket.inet_aton(own_address)),
    ]
    return struct.pack("!HHHHHH", 0, 0x8400, 0, len(records), 0, 0) + b"".join(records)


def main():
    target, mode = sys.argv[1], sys.argv[2]
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("0.0.0.0", 5353))
    sock.connect((target, 5353))
    own = sock.getsockname()[0]
    if mode == "moved":
        sock.send(announcement(sys.argv[3], "Mover"))
        return
    count = int(sys.argv[3])
    valid = announcement(own, "Injected" if mode == "announce" else "Noise")
    rng = random.Random(5353)
    for i in range(count):
        if mode == "announce":
            packet = valid
        elif i % 2:
            packet = bytes(rng.getrandbits(8) for _ in range(rng.randrange(0, 1500)))
        else:
            mangled = bytearray(valid)
            for _ in range(rng.randrange(1, 8)):
                mangled[rng.randrange(len(mangled))] = rng.getrandbits(8)
            packet = bytes(mangled)
        sock.send(packet)


if __name__ == "__main__":
    main()
