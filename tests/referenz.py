# SPDX-License-Identifier: MIT
"""Reference model of the cipher and of the pwdtest driver's output.

Written straight from the algorithm's steps, independently of the C++ code:
the key string is built from the head and tail parts one step at a time, and
every text byte looks up its key byte with a modulo. The end-to-end tests
compare the real program's bytes with what this model says they must be.
"""

# Split point of every password length, by the rule the cipher states:
# L = 1 and L = 2 keep one head byte, L >= 3 takes
# n = 1 + ((157 * L + 71) mod 251) mod (L - 1).
def split_point(length):
    if length == 0:
        return 0
    if length <= 2:
        return 1
    return 1 + ((157 * length + 71) % 251) % (length - 1)


MASKS = (0x05, 0x0E, 0x13, 0x18)


def key_string(password):
    """The key string of a non-empty password (bytes of 1 to 255)."""
    length = len(password)
    n = split_point(length)
    m = length - n
    reversal = password[::-1]
    head = password[:n]
    if length > 2:
        head = head[::-1]
    tail = reversal[:m] if m > 0 else b""
    return head + tail


def cipher_bytes(password, text):
    """All len(text) changed bytes, zero bytes included."""
    if not password:
        return bytes(text)
    key = key_string(password)
    return bytes(text[i] ^ MASKS[key[i % len(key)] & 3] for i in range(len(text)))


def stream_bytes(password, position, text):
    """Bytes position to position + len(text) - 1 of a stream: byte k takes
    the mask of key byte (position + k) mod L. The masks of the whole piece
    are laid out first and XORed on at once, so that megabytes stay quick."""
    if not password:
        return bytes(text)
    key = key_string(password)
    start = position % len(key)
    pattern = bytes(MASKS[b & 3] for b in key)
    masks = (pattern * ((start + len(text)) // len(key) + 1))[start:start + len(text)]
    value = int.from_bytes(text, "little") ^ int.from_bytes(masks, "little")
    return value.to_bytes(len(text), "little")


def pwd(password, text):
    """What the C-string routine leaves as a string: the bytes before the
    first zero byte of the output, given the text up to its first zero."""
    text = text.split(b"\0", 1)[0]
    return cipher_bytes(password, text).split(b"\0", 1)[0]


SAMPLE_TEXT = (
    "Hinter dem alten Haus am Rande der kleinen Stadt liegt ein Garten, in "
    "dem jedes Fr\u00fchjahr die Tulpen bl\u00fchen. Wer die schmale Stra\u00dfe "
    "hinaufgeht, sieht sie schon von weitem leuchten, rot und gelb und "
    "wei\u00df, und bleibt gern einen Augenblick lang still stehen. "
).encode("latin-1")

DEFAULT_SOURCE = (
    "Gr\u00fc\u00dfe aus dem s\u00fcdlichen Tal: Die B\u00e4che f\u00fchren nach "
    "dem langen Winter wieder viel Wasser, die W\u00e4lder werden gr\u00fcn, und "
    "auf den H\u00f6fen beginnt die Arbeit. Abends sitzen die Leute vor der "
    "T\u00fcr und sprechen \u00fcber das Wetter, die Ernte und die hohen Preise "
    "im Ort."
).encode("latin-1")

DEFAULT_PASSWORD = b"tulpen"
DEMO_TEXT = b"Hallo Welt!"

assert len(SAMPLE_TEXT) == 255 and SAMPLE_TEXT.endswith(b" ")
assert b"\xdf" in SAMPLE_TEXT
assert len(DEFAULT_SOURCE) == 255
assert all(c in DEFAULT_SOURCE for c in b"\xe4\xf6\xfc\xdf")


def crlf(data):
    return data.replace(b"\n", b"\r\n")


def test_file(source):
    """The bytes of pwdtest.txt for a password source."""
    out = b""
    for i in range(1, len(source) + 1):
        out += pwd(source[:i], SAMPLE_TEXT) + b"\n"
    return crlf(out)


def transcript(password, file_written=True):
    """Standard output of a run that succeeds (the console text does not
    depend on whether pwdtest.txt could be written)."""
    del file_written
    cipher = pwd(password, DEMO_TEXT)
    plain = pwd(password, cipher)
    out = b"\nSchreibe pwdtest.txt... Bitte warten...\n"
    out += b"Fertig!\n\nKleiner Test:\n"
    out += b"Passwort = '" + password + b"'\n"
    out += b"Klartext = 'Hallo Welt!'\n"
    out += b"Verschluesselung...\n"
    out += b"Chiffrat = '" + cipher + b"'\nASCII-Codes: "
    out += b"".join(b"%d " % c for c in cipher)
    out += b"\nEntschluesselung...\n"
    out += b"Klartext = '" + plain + b"'\n"
    return crlf(out)


if __name__ == "__main__":
    import sys

    sys.stdout.buffer.write(transcript(DEFAULT_PASSWORD))
