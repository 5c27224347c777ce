# SPDX-License-Identifier: MIT
from collections.abc import Iterable
from typing_extensions import Buffer
from typing import TypeVar, final, overload

_Out = TypeVar("_Out", bound=Buffer)

def pwd(passwort: Buffer, text: Buffer) -> bytes: ...
@overload
def pwd_bytes(passwort: Buffer, daten: Buffer, position: int = 0, *, out: None = None) -> bytes: ...
@overload
def pwd_bytes(passwort: Buffer, daten: Buffer, position: int = 0, *, out: _Out) -> _Out: ...
@final
class Schluessel:
    def __init__(self, passwort: Buffer) -> None: ...
    @overload
    def anwenden(self, daten: Buffer, position: int = 0, *, out: None = None) -> bytes: ...
    @overload
    def anwenden(self, daten: Buffer, position: int = 0, *, out: _Out) -> _Out: ...
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

def viele(
    schluessel_oder_passwort: Schluessel | Buffer,
    werte: Iterable[Buffer],
    *,
    wie_zeichenkette: bool = False,
) -> list[bytes]: ...
@final
class Fund:
    """What finden found; made by finden alone, read-only, and its repr
    shows no byte of the password."""
    @property
    def passwort(self) -> bytes:
        """The password found, letters a to d: pwd_bytes(passwort, daten)
        opens the data (line by line for zeilen=True)."""
    @property
    def laenge(self) -> int:
        """Its length in bytes, 1 to 255."""
    @property
    def sicherheit(self) -> int:
        """How likely, in percent, the password is to open every byte: 100
        only where a known start proves it, 99 only where nothing else comes
        near; a low value, often 0, is a guess."""
    @property
    def sprache(self) -> str:
        """The model that fitted: "de", "en", "fr", "es", "it", "nl" or
        "mul" (text in Latin script of any language), then "-latin1" or
        "-utf-8"; or "" for a known start alone."""

def finden(daten: Buffer, bekannt: Buffer | None = None, zeilen: bool = False) -> Fund | None:
    """None when nothing is found. Reads at most the first 256 KiB of daten,
    in place, with the GIL released; a str or a buffer that is not
    contiguous is refused."""
