"""A resolver for the all-live block: answers the reverse look-up of each address of 10.80.0.0/16
with "host-N.all.lab.test", N scrambled so that names and addresses sort apart, and every other
question with "no such name". Usage: ptr_responder.py ADDRESS (listens on ADDRESS, port 53)."""
import socket
import struct
import sys

NO_SUCH_NAME = 3


def name_of(third, fourth):
    index = third * 256 + fourth
    return f"host-{((index * 2654435761) % 2**32 >> 8) % 100000}.all.lab.test"


def encoded(name):
    return b"".join(bytes([len(p)]) + p.encode() for p in name.split(".")) + b"\0"


def question_of(query):
    """The labels, type and raw bytes of the one question, or None."""
    labels, pos = [], 12
    while pos < len(query) and query[pos] != 0:
        length = query[pos]
        labels.append(query[pos + 1 : pos + 1 + length].decode("ascii", "replace").lower())
        pos += 1 + length
    if pos + 5 > len(query):
        return None
    (qtype,) = struct.unpack(">H", query[pos + 1 : pos + 3])
    return labels, qtype, query[12 : pos + 5]


def reply(query):
    if len(query) < 12:
        return None
    ident, flags, count = struct.unpack(">HHH", query[:6])
    parsed = question_of(query) if count == 1 else None
    if parsed is None:
        return None
    labels, qtype, question = parsed
    # A response, authoritative, recursion desired as asked and available.
    answer_flags = 0x8000 | 0x0400 | (flags & 0x0100) | 0x0080
    if (
        qtype == 12
        and len(labels) == 6
        and labels[2:] == ["80", "10", "in-addr", "arpa"]
        and all(p.isdigit() and int(p) < 256 for p in labels[:2])
    ):
        data = encoded(name_of(int(labels[1]), int(labels[0])))
        record = b"\xc0\x0c" + struct.pack(">HHIH", 12, 1, 60, len(data)) + data
        return struct.pack(">HHHHHH", ident, answer_flags, 1, 1, 0, 0) + question + record
    header = struct.pack(">HHHHHH", ident, answer_flags | NO_SUCH_NAME, 1, 0, 0, 0)
    return header + question


sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind((sys.argv[1], 53))
while True:
    data, source = sock.recvfrom(512)
    answer = reply(data)
    if answer is not None:
        sock.sendto(answer, source)
