// SPDX-License-Identifier: MIT
// Types of the pwd module. The cipher hides text from a casual glance only.

/**
 * Bytes, or a string taken as its UTF-8 bytes. A string with half of a
 * surrogate pair (no UTF-8 form) and a Uint8Array whose ArrayBuffer is
 * detached (no bytes) are refused with a TypeError, as is any other value.
 */
export type Bytes = Uint8Array | string;

/**
 * Loads the WebAssembly once; the promise resolves when it is ready, and
 * every call returns the same promise. If loading fails the promise rejects,
 * and the next call tries again. The other calls do not wait for it: made
 * before the promise has resolved (also while it is pending), `pwd`,
 * `pwdBytes`, `legen` and `finden` throw an Error "pwd: zuerst await
 * bereit() aufrufen" and change nothing. Where there is no WebAssembly at
 * all, the promise rejects with an Error that says so.
 */
export function bereit(): Promise<void>;

/**
 * The C-string form: password and text each up to their first zero byte;
 * the changed bytes up to the first zero byte of the result. RangeError for
 * a password over 255 bytes; Error before `bereit()` has resolved.
 */
export function pwd(password: Bytes, text: Bytes): Uint8Array;

/**
 * The binary-safe form: the bytes of `data` changed as bytes `position` to
 * `position + data.length - 1` of a stream. RangeError for a password over
 * 255 bytes and for a position that is negative, not whole, a `number` above
 * 2^53 - 1 (`Number.MAX_SAFE_INTEGER`; a `bigint` carries any position), or
 * with the data past the stream's end (2^64 bytes); Error before `bereit()`
 * has resolved.
 */
export function pwdBytes(
  password: Bytes,
  data: Bytes,
  position?: number | bigint,
): Uint8Array;

/** A prepared key: laid once, applied to pieces of a stream. */
export interface Schluessel {
  /** As pwdBytes with the key's password. */
  anwenden(data: Bytes, position?: number | bigint): Uint8Array;
}

/**
 * Lays a key from a password; RangeError for a password over 255 bytes,
 * Error before `bereit()` has resolved.
 */
export function legen(password: Bytes): Schluessel;

/** What `finden` found. */
export interface Fund {
  /** The password, `laenge` bytes of the letters a to d (ASCII). */
  passwort: Uint8Array;
  /** Its length, 1 to 255. */
  laenge: number;
  /**
   * How likely, in percent, the password is to open every byte: 100 only
   * where the known start proves it, 99 only where nothing else comes
   * near; a low value, often 0, is a guess.
   */
  sicherheit: number;
  /**
   * The model that fitted: "de", "en", "fr", "es", "it", "nl" or "mul" (text
   * in Latin script of any language), then "-latin1" or "-utf-8"; "" where
   * the known start alone decided.
   */
  sprache: string;
}

/** The options of `finden`; no others are taken. */
export interface FindenOptionen {
  /** The start of the original, if known: it fixes the masks it covers. */
  bekannt?: Bytes;
  /** The data was changed line by line (each line from position 0). */
  zeilen?: boolean;
}

/**
 * Looks for a password that turns `daten`, changed by `pwdBytes` at
 * position 0 (or line by line with `zeilen`), back into text, as the C
 * library's pwd_finden does, with the same answers. A password found
 * changes every byte as the lost one did, so `pwdBytes(fund.passwort,
 * daten)` opens the data. Reads no more than the start of `daten` and of
 * `bekannt` (256 KiB), in memory of fixed size; the password found and
 * the known start are cleared from the WebAssembly memory before the call
 * returns. Returns null
 * when nothing is found. TypeError for data or a known start that are no
 * Bytes, for options that are no object, an option other than `bekannt`
 * and `zeilen`, or a `zeilen` that is no boolean; Error before `bereit()`
 * has resolved.
 */
export function finden(daten: Bytes, optionen?: FindenOptionen): Fund | null;
