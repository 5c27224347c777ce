// pwd: a password-keyed byte cipher whose change of every byte is its own
// inverse. Calling it again with the same password on the cipher text gives
// the text back; there is no separate decryption routine.
//
// The cipher hides text from a casual glance only. It protects nothing
// against anyone who tries: do not use it to keep secrets.
#ifndef PWD_PWD_HPP
#define PWD_PWD_HPP

#include <cstdint>
#include <span>
#include <string_view>

// Reads the NUL-terminated password (at most 255 bytes) and the NUL-terminated
// text of T bytes; writes the T changed bytes and a zero byte to `out`, which
// must hold T + 1 bytes and may be `text` itself. Returns the length of the
// string now in `out` (T unless a changed byte is zero). Returns -1, leaving
// `out` untouched, when working memory cannot be obtained, when the password
// is longer than 255 bytes, or when T does not fit the result.
std::int32_t pwd(const char* password, const char* text, char* out);

// Binary-safe form: changes exactly text.size() bytes into out (zero bytes
// are ordinary data, the length is unbounded) and writes no terminator. `out`
// may be `text` itself but must not overlap it otherwise. Gives the same
// bytes as the form above wherever both apply and needs no heap memory.
// Returns false, writing nothing, when the password is longer than 255 bytes,
// out is shorter than text, or the two overlap without being the same.
bool pwd(std::string_view password, std::span<const char> text,
         std::span<char> out);

#endif
