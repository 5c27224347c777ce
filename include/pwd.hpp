// SPDX-License-Identifier: MIT
// pwd: a password-keyed byte cipher whose change of every byte is its own
// inverse. Calling it again with the same password on the cipher text gives
// the text back; there is no separate decryption routine. This header adds
// the C++ forms to the C interface of pwd_c.h and needs C++20 (std::span);
// C and older C++ take pwd_c.h alone.
//
// The cipher hides text from a casual glance only. It protects nothing
// against anyone who tries: do not use it to keep secrets.
#ifndef PWD_PWD_HPP
#define PWD_PWD_HPP

// The standard compiled: MSVC keeps __cplusplus at 199711L unless told
// otherwise, and _MSVC_LANG holds it there. Anything after C++17 counts, as
// compilers gave C++20 a number of their own before it was final.
#if defined(_MSVC_LANG)
#define PWD_SPRACHSTUFE _MSVC_LANG
#elif defined(__cplusplus)
#define PWD_SPRACHSTUFE __cplusplus
#else
#define PWD_SPRACHSTUFE 0L
#endif
#if PWD_SPRACHSTUFE <= 201703L
#error "pwd.hpp braucht C++20; C und aelteres C++ nehmen pwd_c.h"
#endif
#undef PWD_SPRACHSTUFE

#include <cstdint>
#include <span>
#include <string_view>

#include "pwd_c.h"

// Binary-safe form: changes exactly text.size() bytes into out (zero bytes
// are ordinary data, the length is unbounded) and writes no terminator.
// Byte k is byte position + k of a stream, as with pwd_bytes. `out` may be
// `text` itself but must not overlap it otherwise. Gives the same bytes as
// the C-string form wherever both apply and needs no heap memory. Returns
// false, writing nothing, when the password is longer than 255 bytes, out
// is shorter than text, the two overlap without being the same, or
// position + text.size() is above 2^64.
PWD_EXPORT bool pwd(std::string_view password, std::span<const char> text,
                    std::span<char> out, std::uint64_t position = 0);

// Lays `key` from the password (an empty one gives the key that copies);
// false, leaving it untouched, when the password is longer than 255 bytes.
PWD_EXPORT bool pwd_legen(pwd_schluessel& key, std::string_view password);

// Applies a laid key to text.size() bytes at `position` of a stream, with
// the rules of the binary-safe form above. Only reads `key`.
PWD_EXPORT bool pwd_anwenden(const pwd_schluessel& key,
                             std::span<const char> text, std::span<char> out,
                             std::uint64_t position = 0);

// Looks for a password that opens `daten`, as pwd_finden does, with the
// known start `bekannt` (may be empty) and line by line with `zeilen`.
// Fills `fund`; false only when there is no working memory for the search.
PWD_EXPORT bool pwd_finden(std::span<const char> daten, pwd_fund& fund,
                           std::span<const char> bekannt = {},
                           bool zeilen = false);

#endif
