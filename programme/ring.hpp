// SPDX-License-Identifier: MIT
// pwdkrypt's reader/writer ring: reads, changes and writes block after
// block, the stream position carried from one to the next. It prints
// nothing; it reports which side failed and why, and its caller words the
// message.
#ifndef PWD_RING_HPP
#define PWD_RING_HPP

#include <cstddef>
#include <cstdint>

#include "plattform.hpp"
#include "pwd_c.h"

namespace krypt {

// 128 KiB: a block that stays in the L2 cache between read, cipher and
// write (the figures are in docs/messungen.md). Eight of them in the ring
// between reader and writer keep the writer busy while the reader waits to
// be woken.
constexpr std::size_t block_groesse = std::size_t{128} << 10U;
constexpr std::size_t ring_bloecke = 8;
static_assert((ring_bloecke & (ring_bloecke - 1)) == 0,
              "the block counters wrap around at a multiple of the ring");

// What failed, if anything: reading the input, the cipher, or writing the
// output; and the errno of it (EINVAL for the cipher).
enum class seite { keine, lesen, verschluesseln, schreiben };
struct befund {
  seite wo = seite::keine;
  plattform::fehlernr nr = 0;
};

// Reads `ein` to its end and writes what the cipher makes of it to `aus`;
// `nebenbei` asks for the writer thread, and `nach_block` is told the
// position after each block. A failed write is reported before a failed read
// after it.
befund bloecke_wandeln(const pwd_schluessel& schluessel, plattform::griff ein,
                       plattform::griff aus, bool nebenbei,
                       void (*nach_block)(std::uint64_t position));

}  // namespace krypt

#endif
