"""Lab peers of the connection probes: small servers whose answers the probes' tests know.

  probe_peer.py READY_FILE SERVICE [-- SERVICE]...

Each SERVICE is "ROLE ADDRESS PORT [ARGS...]" (TCP unless noted); all are bound before
READY_FILE is written, then each runs in a thread of its own:
  page ADDR PORT TITLE_FILE        HTTP: every GET gets a page whose <title> holds the file's bytes
  tls-page ADDR PORT CERT KEY TEXT HTTPS with the given certificate: a page titled TEXT
  redirect ADDR PORT LOCATION      HTTP: every GET gets "302 Found" to LOCATION
  endless ADDR PORT TITLE_AT       HTTP: an endless body; "<title>Endless</title>" after TITLE_AT bytes
  cut-page ADDR PORT LIMIT         HTTP: a page titled "Coupée" whose byte LIMIT (from 1) is the
                                   first of a 2-byte character
  greet ADDR PORT HEX              sends the bytes HEX at once, then waits for the client to leave
  silent ADDR PORT                 accepts and says nothing
  accept ADDR PORT                 accepts and closes at once
  udp-reply ADDR PORT HEX          UDP: answers every datagram with the bytes HEX
  udp-silent ADDR PORT             UDP: reads datagrams and never answers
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


def tcp(address, port, handle, wrap=None):
    class Handler(socketserver.BaseRequestHandler):
        def handle(self):
            conn = self.request
            try:
                if wrap:
                    conn = wrap(conn)
                handle(conn)
            except (OSError, ssl.SSLError):
                pass

    return Server((address, port), Handler).serve_forever


def page(title):
    return (b"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<TITLE class=\"lab\">"
            + title + b"</TITLE></head>\n<body>lab</body></html>\n")


def service(role, address, port, args):
    """Binds the service's socket now; returns the function that serves it."""
    if role == "page":
        with open(args[0], "rb") as f:
            title = f.read()

        def handle(conn):
            read_request(conn)
            respond(conn, b"200 OK", page(title))
        return tcp(address, port, handle)
    if role == "tls-page":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args[0], args[1])

        def handle(conn):
            read_request(conn)
            respond(conn, b"200 OK", page(args[2].encode()))
        return tcp(address, port, handle, lambda conn: context.wrap_socket(conn, server_side=True))
    if role == "redirect":
        def handle(conn):
            read_request(conn)
            respond(conn, b"302 Found", b"moved", b"Location: " + args[0].encode() + b"\r\n")
        return tcp(address, port, handle)
    if role == "endless":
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
        return tcp(address, port, handle)
    if role == "cut-page":
        limit = int(args[0])
        head = page("Coupée".encode())
        body = head + b"x" * (limit - 1 - len(head)) + "é".encode() * 64

        def handle(conn):
            read_request(conn)
            respond(conn, b"200 OK", body)
        return tcp(address, port, handle)
    if role == "greet":
        greeting = bytes.fromhex(args[0])

        def handle(conn):
            conn.sendall(greeting)
            wait_for_close(conn)
        return tcp(address, port, handle)
    if role == "silent":
        return tcp(address, port, wait_for_close)
    if role == "accept":
        return tcp(address, port, lambda conn: None)
    if role in ("udp-reply", "udp-silent"):
        sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sock.bind((address, port))
        reply = bytes.fromhex(args[0]) if role == "udp-reply" else None

        def serve():
            while True:
                _, source = sock.recvfrom(2048)
                if reply is not None:
                    sock.sendto(reply, source)
        return serve
    sys.exit("unknown role " + role)


def main():
    ready, specs, current = sys.argv[1], [], []
    for arg in sys.argv[2:] + ["--"]:
        if arg == "--":
            if current:
                specs.append(current)
            current = []
        else:
            current.append(arg)
    servers = [service(s[0], s[1], int(s[2]), s[3:]) for s in specs]
    for serve in servers:
        threading.Thread(target=serve, daemon=True).start()
    with open(ready, "w") as f:
        f.write("ready\n")
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
