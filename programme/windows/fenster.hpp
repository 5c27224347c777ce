// SPDX-License-Identifier: MIT
// What the Windows files share: the system's header, lean, and the errno of
// a failed Win32 call. Private to programme/windows/.
#ifndef PWD_WINDOWS_FENSTER_HPP
#define PWD_WINDOWS_FENSTER_HPP

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstring>

namespace plattform {

// errno for the last Win32 error of a file call.
int win_errno();

// The last separator of a path, '/' or '\\'; null when it has none.
inline const char* letzter_strich(const char* pfad) {
  const char* strich = std::strrchr(pfad, '/');
  const char* rueck = std::strrchr(pfad, '\\');
  if (rueck != nullptr && (strich == nullptr || rueck > strich)) {
    strich = rueck;
  }
  return strich;
}

}  // namespace plattform

#endif
