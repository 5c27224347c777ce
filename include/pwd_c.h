/* SPDX-License-Identifier: MIT */
/* pwd: a password-keyed byte cipher whose change of every byte is its own
 * inverse. Calling it again with the same password on the cipher text gives
 * the text back; there is no separate decryption routine. This is the C
 * interface, valid C99 and C++, for callers in any language.
 *
 * The cipher hides text from a casual glance only. It protects nothing
 * against anyone who tries: do not use it to keep secrets. */
#ifndef PWD_C_H
#define PWD_C_H

#include <stddef.h> /* NOLINT(modernize-deprecated-headers): C */
#include <stdint.h> /* NOLINT(modernize-deprecated-headers): C */

#include "pwd_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the NUL-terminated password (at most 255 bytes) and the
 * NUL-terminated text of T bytes; writes the T changed bytes and a zero byte
 * to `out`, which must hold T + 1 bytes and may be `text` itself. Returns the
 * length of the string now in `out` (T unless a changed byte is zero).
 * Returns -1, leaving `out` untouched, when working memory cannot be
 * obtained, when the password is longer than 255 bytes, or when T is longer
 * than 2^31 - 1 bytes. */
PWD_EXPORT int32_t pwd(const char* password, const char* text, char* out);

/* Binary-safe form: any bytes in password and text. Changes the `len` bytes
 * at `text` into `out` as bytes `position` to `position + len - 1` of a
 * stream: byte k takes the mask of key byte (position + k) mod L. Pieces of
 * a stream, each given with its position, give exactly the bytes of one call
 * on the whole. `out` may be `text` itself. Returns 0; a negative value,
 * writing nothing, for a password longer than 255 bytes, a null pointer with
 * a non-zero length, `out` overlapping `text` without being the same, or a
 * piece that runs past the stream's last byte, 2^64 - 1 (position + len
 * above 2^64). An empty password copies the text. */
PWD_EXPORT int pwd_bytes(const char* password, size_t password_len,
                         uint64_t position, const void* text, size_t len,
                         void* out);

/* The longest password of every form, in bytes. */
#define PWD_PASSWORT_MAX 255

/* A prepared key: laid once from a password, applied to any number of texts
 * or to a stream in pieces. Fixed size, needs no heap memory, may be copied
 * byte for byte; its contents are private to the library. */
#define PWD_SCHLUESSEL_GROESSE 640
typedef struct pwd_schluessel { /* NOLINT(modernize-use-using): C */
  uint64_t innen[PWD_SCHLUESSEL_GROESSE / 8];
} pwd_schluessel;

/* Lays `key` from a password of `password_len` bytes (any bytes). A length
 * of 0 is the empty password, with `password` null or not: its key copies
 * the text. Returns 0; a negative value, leaving `key` untouched, for a null
 * `key`, a password longer than 255 bytes, or a null password with a
 * non-zero length. */
PWD_EXPORT int pwd_legen(pwd_schluessel* key, const char* password,
                         size_t password_len);

/* Applies a laid key as pwd_bytes applies its password: the same bytes, the
 * same rules and refusals, and a negative value for a null `key`. Only reads
 * `key`, so many threads may apply one key at once, each to its own output. */
PWD_EXPORT int pwd_anwenden(const pwd_schluessel* key, uint64_t position,
                            const void* text, size_t len, void* out);

/* How many bytes of its data pwd_finden reads at most: its sample. */
#define PWD_FINDEN_STICHPROBE 262144

/* What pwd_finden found. */
typedef struct pwd_fund { /* NOLINT(modernize-use-using): C */
  int gefunden;           /* 1: a password that opens the data; 0: none */
  size_t laenge;          /* its length, 1 to PWD_PASSWORT_MAX */
  char passwort[PWD_PASSWORT_MAX + 1]; /* letters a to d, NUL-terminated */
  int sicherheit;      /* how sure, in percent, that the password opens
                          every byte; see pwd_finden */
  const char* sprache; /* the model that fitted: a language, "de", "en",
                          "fr", "es", "it" or "nl", or "mul" for text in
                          Latin script of any language, then "-latin1"
                          or "-utf-8" (as "de-latin1"); "" for a known
                          start alone or when nothing was found */
} pwd_fund;

/* Looks for a password that turns the `len` bytes at `daten` (changed by
 * pwd_bytes at position 0, or line by line with `zeilen` set: each line from
 * position 0, its line end LF or CR LF as it was) back into text. A password
 * found changes every byte exactly as the lost one did: its key string has
 * the same two low bits at every position, or at every position that a byte
 * of the data falls on. With `bekannt_len` bytes of the text's start at
 * `bekannt` (may be 0), the masks of those positions come from it, and a
 * start that covers the key's positions with 16 bytes to spare decides the
 * key on its own, even for data that is no text; a start that fits no key
 * finds nothing. A start too short for that is tried as a block that
 * repeats through the data (with its own shortest period, or its length)
 * and decides where all of the data then fits; else the models decide,
 * with the masks of the start kept; and where they find no text, a start of
 * twice the key's length decides after all, no more sure than its few
 * spare bytes make it (a longer key agrees with each by chance one time in
 * four).
 * Otherwise byte bigram models of German, English, French, Spanish,
 * Italian and Dutch prose and of text in Latin script of any language, in
 * Latin-1 and UTF-8, decide, and data that is no prose under any key of 1
 * to 255 bytes finds nothing. A context of the data that comes again at the
 * same key position counts once, so text that repeats itself is opened by a
 * key of its true length.
 *
 * `sicherheit` is how likely the password is to open every byte: 100 only
 * where a known start proves it (16 bytes to spare, and as many as the key
 * has positions); 99 only where no other key length and no
 * other mask at any position comes near (in the project's measurement no
 * answer at 99 opened the data in part); 90 and above where at least 97 of
 * 100 such answers open every byte. Data too short to tell the key's length
 * (a dozen bytes under a longer password) give a password with a low value,
 * often 0: a guess, the likeliest of many.
 *
 * Only the first PWD_FINDEN_STICHPROBE bytes (256 KiB) are read, a bounded
 * number of times; the search obtains one block of working memory of fixed size.
 * Fills `fund` and returns 0, found or not; a negative value for a null
 * `fund`, a null pointer with a non-zero length, or no working memory. */
PWD_EXPORT int pwd_finden(const void* daten, size_t len, const void* bekannt,
                          size_t bekannt_len, int zeilen, pwd_fund* fund);

#ifdef __cplusplus
}
#endif

#endif
