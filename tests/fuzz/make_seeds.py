#!/usr/bin/env python3
"""Writes the starting corpus of every harness into OUTDIR/<harness>/: small real documents,
documents nested deeper than the readers' limit (64) and documents larger than 64 KB."""
import base64
import json
import os
import sys

out = sys.argv[1]


def nested(depth, inner="1"):
    return "[" * depth + inner + "]" * depth


def write(harness, name, text):
    folder = os.path.join(out, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(text.encode() if isinstance(text, str) else text)


def host(i):
    return {"ip": f"10.0.{i // 250}.{i % 250 + 1}", "hostname": f"host-{i}.lan",
            "mac": f"aa:bb:cc:00:{i // 256:02x}:{i % 256:02x}", "vendorStatus": "matched",
            "vendor": "Vendor Inc.", "rttMs": 1.25 + i, "ttl": 64, "netbiosName": f"HOST{i}",
            "workgroup": "WORKGROUP", "openPorts": [22, 80, 443], "serviceTitle": "Router",
            "model": "Model X", "bonjourName": f"host {i}", "services": ["SSH", "HTTP"],
            "role": "gateway" if i == 0 else None, "status": {"alive": {}}}


def snapshot(count, extra=None):
    doc = {"version": 1, "createdAt": "2024-05-06T07:08:09Z", "rangeInput": "10.0.0.0/22",
           "hosts": [{k: v for k, v in host(i).items() if v is not None} for i in range(count)],
           "labels": {"aa:bb:cc:00:00:00": "Gateway", "10.0.0.9": "Printer"}}
    if extra is not None:
        doc["extra"] = "@EXTRA@"
        return json.dumps(doc).replace('"@EXTRA@"', extra)
    return json.dumps(doc)


for harness in ("saved_scan", "saved_scan_model"):
    write(harness, "small", snapshot(3))
    write(harness, "legacy", json.dumps({"version": 1, "createdAt": "2020-01-01T00:00:00Z",
                                         "rangeInput": "", "hosts": [{"ip": "10.0.0.1"}],
                                         "labels": {}}))
    write(harness, "deep", snapshot(1, nested(100)))
    write(harness, "very_deep", snapshot(1, nested(100000)))
    write(harness, "large", snapshot(400))

signed = {"files": [{"path": "bin/quarrymap", "sha256": "0" * 64},
                    {"path": "bundle.json", "sha256": "1" * 64}],
          "publicKey": "ab" * 32, "signature": "cd" * 64}
write("signature_json", "small", json.dumps(signed, indent=2))
write("signature_json", "deep", '{"files":' + nested(100) + ',"publicKey":"' + "ab" * 32 +
      '","signature":"' + "cd" * 64 + '"}')
write("signature_json", "very_deep", '{"files":' + nested(100000) + "}")
many = dict(signed, files=[{"path": f"share/quarrymap/file{i}.dat", "sha256": "2" * 64}
                           for i in range(1000)])
write("signature_json", "large", json.dumps(many, indent=2))

info = {"CFBundleIdentifier": "net.tallowfen.quarrymap", "CFBundleShortVersionString": "1.2.0",
        "CFBundleVersion": "42", "KettleUpdateURL": "https://updates.example/manifest.json"}
write("bundle_json", "small", json.dumps(info))
write("bundle_json", "deep", json.dumps(info)[:-1] + ',"x":' + nested(100) + "}")
write("bundle_json", "very_deep", '{"CFBundleIdentifier":' + nested(100000) + "}")
write("bundle_json", "large", json.dumps(dict(info, notes="n" * 70000)))

manifest = {"version": "v1.3.0", "build": 57, "url": "https://example.test/Quarrymap.zip",
            "sha256": "ab" * 32, "notes_fr": "Corrections", "notes_en": "Fixes",
            "html_url": "https://example.test/release"}
write("manifest", "flat", json.dumps(manifest))
write("manifest", "nested", json.dumps({"version": "0.1", "net.tallowfen.quarrymap": manifest}))
write("manifest", "deep", json.dumps(manifest)[:-1] + ',"x":' + nested(100) + "}")
write("manifest", "very_deep", '{"net.tallowfen.quarrymap":' + nested(100000) + "}")
write("manifest", "large", json.dumps(dict(manifest, notes_en="note " * 20000)))

feed = {"tag_name": "v1.3.0", "html_url": "https://example.test/release", "body": "Notes",
        "assets": [{"name": "Quarrymap-1.3.0.zip",
                    "browser_download_url": "https://example.test/Quarrymap-1.3.0.zip",
                    "digest": "sha256:" + "ab" * 32}]}
write("release_feed", "small", json.dumps(feed))
write("release_feed", "deep", json.dumps(feed)[:-1] + ',"assets2":' + nested(100) + "}")
write("release_feed", "very_deep", '{"tag_name":"v1","assets":' + nested(100000) + "}")
write("release_feed", "large", json.dumps(dict(feed, assets=[dict(feed["assets"][0],
                                                                  name=f"other{i}.tar")
                                                             for i in range(600)]
                                                + feed["assets"])))

ranges = base64.b64encode(json.dumps([{"range": "10.0.0.0/24", "name": "Office"},
                                      {"range": "192.168.1.1-192.168.1.50"}]).encode()).decode()
prefs = {"quarrymap.sidebar": True, "quarrymap.inspector": False, "quarrymap.profile": "deep",
         "quarrymap.rescan": "m5", "quarrymap.showDead": True,
         "quarrymap.labels": {"aa:bb:cc:dd:ee:ff": "Printer", "10.0.0.1": "Router"},
         "quarrymap.savedRanges": {"base64": ranges},
         "net.tallowfen.quarrymap.language": "fr", "AppleLanguages": ["fr"],
         "net.tallowfen.quarrymap.autoCheckUpdates": False,
         "net.tallowfen.quarrymap.lastUpdateCheckTimestamp": 1700000000.5,
         "net.tallowfen.quarrymap.updateURL": "https://updates.example/manifest.json"}
write("preferences", "small", json.dumps(prefs, indent=2))
write("preferences", "deep_labels", '{"quarrymap.labels":' + nested(100) + "}")
write("preferences", "very_deep_unused", '{"junk":' + nested(100000) + ',"quarrymap.sidebar":1}')
write("preferences", "large", json.dumps(dict(prefs, **{"quarrymap.labels": {
    f"aa:bb:cc:00:{i // 256:02x}:{i % 256:02x}": f"Device {i}" for i in range(3000)}})))

write("target_file", "small", "# office\n10.0.0.1\n10.0.0.0/30, 10.0.1.1-10.0.1.4\nbad\n")
write("target_file", "deep", nested(100) + "\n10.0.0.1\n")
write("target_file", "large", "".join(f"10.{i // 65536}.{i // 256 % 256}.{i % 256},"
                                      f" 10.9.{i % 256}.0/30\n" for i in range(4000)))
