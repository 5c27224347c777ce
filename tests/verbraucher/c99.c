/* SPDX-License-Identifier: MIT */
/* A C99 program on the installed C interface: the C-string form, the
 * binary-safe form on bytes with zeros, a stream in two pieces, and a
 * refused call. Exits 0 when every answer is right. */
#include <pwd_c.h>

#include <stdio.h>
#include <string.h>

static int falsch(const char* was) {
  printf("c99: %s falsch\n", was);
  return 1;
}

int main(void) {
  /* The demo vector of the test data, worked out by hand. */
  char puffer[32];
  if (pwd("tulpen", "Hallo Welt!", puffer) != 11 ||
      strcmp(puffer, "Fdibj3Y`iz$") != 0) {
    return falsch("pwd");
  }

  /* The vector null_byte: key "a", 78 0e 79 -> 76 00 77. */
  const unsigned char text[3] = {0x78, 0x0e, 0x79};
  const unsigned char chiffre[3] = {0x76, 0x00, 0x77};
  unsigned char aus[3] = {0};
  if (pwd_bytes("a", 1, 0, text, sizeof text, aus) != 0 ||
      memcmp(aus, chiffre, sizeof aus) != 0) {
    return falsch("pwd_bytes");
  }

  /* "Hallo Welt!" under "tulpen" in two pieces at their positions, the
   * second one first: one through the password, one through a prepared
   * key. */
  pwd_schluessel schluessel;
  char stueck[12] = "Hallo Welt!";
  if (pwd_bytes("tulpen", 6, 4, stueck + 4, 7, stueck + 4) != 0 ||
      pwd_legen(&schluessel, "tulpen", 6) != 0 ||
      pwd_anwenden(&schluessel, 0, stueck, 4, stueck) != 0 ||
      strcmp(stueck, "Fdibj3Y`iz$") != 0) {
    return falsch("Stuecke");
  }

  /* A password of 256 bytes is refused, and nothing is written. */
  char lang[256];
  memset(lang, 'x', sizeof lang);
  memset(aus, 0xAA, sizeof aus);
  if (pwd_bytes(lang, sizeof lang, 0, text, sizeof text, aus) >= 0 ||
      aus[0] != 0xAA || aus[1] != 0xAA || aus[2] != 0xAA) {
    return falsch("Abweisung");
  }

  puts("c99: ok");
  return 0;
}
