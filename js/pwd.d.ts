// SPDX-License-Identifier: MIT
// Types of the pwd module. The cipher hides text from a casual glance only.

/** Bytes, or a string taken as its UTF-8 bytes. */
export type Bytes = Uint8Array | string;

/**
 * Loads the WebAssembly once; the promise resolves when it is ready, and
 * every call returns the same promise. If loading fails the promise rejects,
 * and the next call tries again. The other calls do not wait for it: made
 * before the promise has resolved (also while it is pending), `pwd`,
 * `pwdBytes` and `legen` throw an Error "pwd: zuerst await bereit()
 * aufrufen" and change nothing.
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
