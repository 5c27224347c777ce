// SPDX-License-Identifier: MIT
// Preloaded into pwdtest, this refuses every allocation of at least
// PWD_SPEICHERFEHLER bytes, as a heap that has run out would for a large
// block: the program's one large block, the memory in which it gathers
// pwdtest.txt, cannot be had, while its small allocations succeed. The
// block is refused before the C library's allocator is asked; everything
// else goes to it as it is.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t groesse);

extern "C" void* malloc(std::size_t groesse) {
  // getenv and strtoull allocate nothing, so they may be asked here.
  const char* grenze = std::getenv("PWD_SPEICHERFEHLER");
  if (grenze != nullptr && groesse >= std::strtoull(grenze, nullptr, 10)) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_malloc(groesse);
}
