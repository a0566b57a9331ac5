#!/usr/bin/env python3
"""HTTPS server for the updater's tests, on 127.0.0.1 only.

Usage: https_test_server.py CERT KEY FOLDER
Serves the files of FOLDER and prints the port it listens on. A few paths behave on purpose:
  /slow           answers after 30 s (time-outs)
  /stream/N       N bytes with no Content-Length (size caps counted while reading)
  /to-file        redirects to file:///etc/hostname (redirect schemes)
  /loop           redirects to itself (too many redirects)
  /empty          closes the connection without an answer
  /cut/N          announces N + 782 bytes, sends N and closes (a download cut short)
  /truncated/K/F  the file F of FOLDER without its last K bytes, with no Content-Length (a cut
                  that only the archive itself can tell)
Ends when its standard input closes or when it is killed.
"""

import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        if self.path == "/slow":
            time.sleep(30)
            self.send_error(503)
        elif self.path.startswith("/stream/"):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            remaining = int(self.path.rsplit("/", 1)[1])
            while remaining > 0:
                chunk = min(remaining, 4096)
                self.wfile.write(b"x" * chunk)
                remaining -= chunk
        elif self.path.startswith("/cut/"):
            sent = int(self.path.rsplit("/", 1)[1])
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(sent + 782))
            self.end_headers()
            self.wfile.write(b"x" * sent)
        elif self.path.startswith("/truncated/"):
            _, _, cut, name = self.path.split("/", 3)
            with open(os.path.join(self.directory, name), "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/zip")
            self.end_headers()
            self.wfile.write(data[: len(data) - int(cut)])
        elif self.path == "/loop":
            self.send_response(302)
            self.send_header("Location", "/loop")
            self.end_headers()
        elif self.path == "/empty":
            self.close_connection = True
        elif self.path == "/to-file":
            self.send_response(302)
            self.send_header("Location", "file:///etc/hostname")
            self.end_headers()
        else:
            super().do_GET()

    def log_message(self, *args):
        pass


def main():
    cert, key, folder = sys.argv[1:4]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    server.socket = context.wrap_socket(server.socket, server_side=True,
                                         do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()
    os._exit(0)


if __name__ == "__main__":
    main()
