"""Accepts TCP connections on a port and sends each one line at once, as an SSH server does."""
import socket
import sys

port, line = int(sys.argv[1]), sys.argv[2]
sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
sock.bind(("0.0.0.0", port))
sock.listen(128)
while True:
    conn, _ = sock.accept()
    try:
        conn.sendall((line + "\r\n").encode())
    except OSError:
        pass
    conn.close()
