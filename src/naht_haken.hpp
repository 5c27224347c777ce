// SPDX-License-Identifier: MIT
// The test seam's hooks: a library built with PWD_FEHLER_NAHT calls them,
// and tests/naht.cpp defines them. Declared here once, for both sides, so
// that a mismatch fails to compile rather than to link.
#ifndef PWD_NAHT_HAKEN_HPP
#define PWD_NAHT_HAKEN_HPP

#include <cstddef>

#include "umsetzen.hpp"

// The working memory: a zero-filled block, which may be refused (null), and
// its release.
void* pwd_naht_holen(std::size_t groesse);
void pwd_naht_freigeben(void* block);

// False keeps key schedule and transform on their portable paths.
bool pwd_naht_breit();

// Told the way that each step takes.
void pwd_naht_weg(pwd_innen::weg w);

#endif
