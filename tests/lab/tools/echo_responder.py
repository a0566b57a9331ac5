"""Answers ICMP echo requests itself (the kernel's own answer is off in its namespace):
COPIES replies to each request, DELAY seconds after it came. Duplicate and late replies."""
import socket
import sys
import threading
import time

copies, delay = int(sys.argv[1]), float(sys.argv[2])


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(int.from_bytes(data[i:i + 2], "big") for i in range(0, len(data), 2))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def answer(sock, reply, source):
    if delay:
        time.sleep(delay)
    for _ in range(copies):
        sock.sendto(reply, (source, 0))


sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
while True:
    packet, (source, _) = sock.recvfrom(65535)
    message = packet[(packet[0] & 0x0F) * 4:]
    if len(message) < 8 or message[0] != 8:
        continue
    reply = bytearray(message)
    reply[0] = 0
    reply[2:4] = b"\0\0"
    reply[2:4] = checksum(bytes(reply)).to_bytes(2, "big")
    threading.Thread(target=answer, args=(sock, bytes(reply), source), daemon=True).start()
