// SPDX-License-Identifier: MIT
// Types of the pwd module. The cipher hides text from a casual glance only.

/** Bytes, or a string taken as its UTF-8 bytes. */
export type Bytes = Uint8Array | string;

/** Loads the WebAssembly once; every other call waits for it. */
export function bereit(): Promise<void>;

/**
 * The C-string form: password and text each up to their first zero byte;
 * the changed bytes up to the first zero byte of the result. RangeError for
 * a password over 255 bytes.
 */
export function pwd(password: Bytes, text: Bytes): Uint8Array;

/**
 * The binary-safe form: the bytes of `data` changed as bytes `position` to
 * `position + data.length - 1` of a stream. RangeError for a password over
 * 255 bytes and for a position that is negative, not whole, or with the data
 * past the stream's end (2^64 bytes).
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

/** Lays a key from a password; RangeError for a password over 255 bytes. */
export function legen(password: Bytes): Schluessel;
