# SPDX-License-Identifier: MIT
"""The password-keyed byte cipher pwd.

Every byte is changed by an operation that is its own inverse, so the same
call with the same password on the result gives the data back. The cipher
hides data from a casual glance only and protects nothing against anyone
who tries: never use it to keep a secret.

- pwd(passwort, text): the C-string form.
- pwd_bytes(passwort, daten, position=0, *, out=None): the binary form.
- Schluessel(passwort).anwenden(daten, position=0, *, out=None): a key laid
  once, for streams in pieces, threads and worker processes.
- viele(schluessel_oder_passwort, werte, *, wie_zeichenkette=False): a
  column of values, each from position 0, in one call.
- finden(daten, bekannt=None, zeilen=False): the search for a lost
  password, a Fund or None; pwd_bytes(fund.passwort, daten) opens the data.
"""

from ._bindung import Fund, Schluessel, finden, pwd, pwd_bytes, viele

__all__ = ["Fund", "Schluessel", "finden", "pwd", "pwd_bytes", "viele"]
