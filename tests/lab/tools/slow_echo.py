"""Answers ping from user space with a delay and a share of losses, for kernels without netem.
The kernel's own echo replies must be off in the namespace (net.ipv4.icmp_echo_ignore_all=1).

usage: slow_echo.py DELAY_MS LOSS_PERCENT
"""
import random
import socket
import struct
import sys
import threading


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    total = (total >> 16) + (total & 0xFFFF)
    total += total >> 16
    return ~total & 0xFFFF


def main():
    delay = int(sys.argv[1]) / 1000.0
    loss = int(sys.argv[2]) / 100.0
    sock = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    while True:
        packet, (source, _) = sock.recvfrom(65535)
        icmp = packet[(packet[0] & 0x0F) * 4:]
        if len(icmp) < 8 or icmp[0] != 8 or random.random() < loss:
            continue
        reply = bytearray(icmp)
        reply[0] = 0
        reply[2:4] = b"\0\0"
        reply[2:4] = struct.pack("!H", checksum(bytes(reply)))
        threading.Timer(delay, sock.sendto, (bytes(reply), (source, 0))).start()


if __name__ == "__main__":
    main()
