"""A Bonjour responder for the lab: publishes the services of a JSON file over multicast DNS on one
address, listens on the TCP ports marked "listen", and keeps in sync with a control file that
lists, one per line, the instance names to withdraw (a goodbye is sent; a name written "-NAME"
goes silently, as from a device that loses power); a name that leaves the file is published again.

usage: mdns_responder.py ADDRESS SERVICES.json CONTROL_FILE
"""
import json
import os
import socket
import sys
import threading
import time

from zeroconf import IPVersion, ServiceInfo, Zeroconf


def serve(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("0.0.0.0", port))
    sock.listen(64)
    while True:
        conn, _ = sock.accept()
        conn.close()


def withdrawn(path):
    """Instance name -> True when it goes without a goodbye."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = [line.strip() for line in f if line.strip()]
    except FileNotFoundError:
        return {}
    return {line.lstrip("-"): line.startswith("-") for line in lines}


def main():
    address, config_path, control = sys.argv[1:4]
    with open(config_path, encoding="utf-8") as f:
        responder = json.load(f)
    for svc in responder["services"]:
        if svc.get("listen"):
            threading.Thread(target=serve, args=(svc["port"],), daemon=True).start()
    zc = Zeroconf(interfaces=[address], ip_version=IPVersion.V4Only)
    infos = {}
    for svc in responder["services"]:
        stype = svc["type"] + ".local."
        infos[svc["name"]] = ServiceInfo(
            stype,
            svc["name"] + "." + stype,
            addresses=[socket.inet_aton(address)],
            port=svc["port"],
            properties=svc.get("txt", {}),
            server=responder["host"],
        )
    published = set()
    try:
        while True:
            gone = withdrawn(control)
            for name, info in infos.items():
                if name in gone and name in published:
                    if gone[name]:
                        zc.loop.call_soon_threadsafe(zc.registry.async_remove, info)
                    else:
                        zc.unregister_service(info)
                    published.discard(name)
                elif name not in gone and name not in published:
                    zc.register_service(info, allow_name_change=False, cooperating_responders=True)
                    published.add(name)
                    print("published", name, flush=True)
            time.sleep(0.2)
    finally:
        zc.unregister_all_services()
        zc.close()


if __name__ == "__main__":
    main()
