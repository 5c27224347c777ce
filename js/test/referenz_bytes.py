# SPDX-License-Identifier: MIT
"""The bytes that tests/referenz.py, the independent model of the cipher,
gives for cases read as JSON lines on standard input:
{"passwort": HEX, "text": HEX, "position": N}. Writes one JSON line for
each: {"bytes": HEX} for the binary-safe form at that position and
{"cstring": HEX} for the C-string form (password and text up to their first
zero byte)."""

import json
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests"))
import referenz  # noqa: E402


def main():
    for zeile in sys.stdin:
        fall = json.loads(zeile)
        passwort = bytes.fromhex(fall["passwort"])
        text = bytes.fromhex(fall["text"])
        antwort = {
            "bytes": referenz.strom_bytes(passwort, int(fall["position"]), text).hex(),
            "cstring": referenz.pwd(passwort.split(b"\0", 1)[0], text).hex(),
        }
        sys.stdout.write(json.dumps(antwort) + "\n")


if __name__ == "__main__":
    main()
