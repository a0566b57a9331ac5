"""Lab peers of the connection probes: small servers whose answers the probes' tests know.

  probe_peer.py ROLE PORT [ARGS...]

Roles (TCP unless noted):
  page PORT TITLE_FILE        HTTP: every GET gets a page whose <title> holds the file's bytes
  tls-page PORT CERT KEY TEXT HTTPS with the given certificate: a page titled TEXT
  redirect PORT LOCATION      HTTP: every GET gets "302 Found" to LOCATION
  endless PORT TITLE_AT       HTTP: an endless body; "<title>Endless</title>" after TITLE_AT bytes
  greet PORT HEX              sends the bytes HEX at once, then waits for the client to leave
  silent PORT                 accepts and says nothing
  udp-reply PORT HEX          UDP: answers every datagram with the bytes HEX
  udp-silent PORT             UDP: reads datagrams and never answers
"""
import socket
import socketserver
import ssl
import sys
import threading
import time


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True
    request_queue_size = 256


def read_request(conn):
    """Reads up to the end of the request head (bounded), so the client is not reset."""
    data = b""
    conn.settimeout(5)
    try:
        while b"\r\n\r\n" not in data and len(data) < 65536:
            chunk = conn.recv(4096)
            if not chunk:
                break
            data += chunk
    except OSError:
        pass
    return data


def respond(conn, status, body, extra=b""):
    head = (b"HTTP/1.1 " + status + b"\r\nContent-Type: text/html; charset=utf-8\r\n"
            b"Content-Length: " + str(len(body)).encode() + b"\r\nConnection: close\r\n"
            + extra + b"\r\n")
    conn.sendall(head + body)


def wait_for_close(conn):
    conn.settimeout(30)
    try:
        while conn.recv(1024):
            pass
    except OSError:
        pass


def tcp(port, handle, wrap=None):
    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            conn = self.request
            try:
                if wrap:
                    conn = wrap(conn)
                handle(conn)
            except (OSError, ssl.SSLError):
                pass

    server = Server(("0.0.0.0", port), Handler)
    server.serve_forever()


def page(title):
    return (b"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<TITLE class=\"lab\">"
            + title + b"</TITLE></head>\n<body>lab</body></html>\n")


def main():
    role, port, args = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    if role == "page":
        with open(args[0], "rb") as f:
            title = f.read()

        def handle(conn):
            read_request(conn)
            respond(conn, b"200 OK", page(title))
        tcp(port, handle)
    elif role == "tls-page":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[0], args[1])

        def handle(conn):
            read_request(conn)
            respond(conn, b"200 OK", page(args[2].encode()))
        tcp(port, handle, lambda conn: context.wrap_socket(conn, server_side=True))
    elif role == "redirect":
        def handle(conn):
            read_request(conn)
            respond(conn, b"302 Found", b"moved", b"Location: " + args[0].encode() + b"\r\n")
        tcp(port, handle)
    elif role == "endless":
        title_at = int(args[0])

        def handle(conn):
            read_request(conn)
            conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                         b"Connection: close\r\n\r\n<html><head>")
            sent, at = 0, title_at
            filler = b"<!-- " + b"x" * 4080 + b" -->\n"
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                if at >= 0 and sent >= at:
                    conn.sendall(b"<title>Endless</title>")
                    at = -1
                conn.sendall(filler)
                sent += len(filler)
        tcp(port, handle)
    elif role == "greet":
        greeting = bytes.fromhex(args[0])

        def handle(conn):
            conn.sendall(greeting)
            wait_for_close(conn)
        tcp(port, handle)
    elif role == "silent":
        tcp(port, wait_for_close)
    elif role in ("udp-reply", "udp-silent"):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind(("0.0.0.0", port))
        reply = bytes.fromhex(args[0]) if role == "udp-reply" else None
        while True:
            _, source = sock.recvfrom(2048)
            if reply is not None:
                sock.sendto(reply, source)
    else:
        sys.exit("unknown role " + role)


if __name__ == "__main__":
    main()
