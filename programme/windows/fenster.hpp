// SPDX-License-Identifier: MIT
// What the Windows files share: the system's header, lean, and the errno of
// a failed Win32 call. Private to programme/windows/.
#ifndef PWD_WINDOWS_FENSTER_HPP
#define PWD_WINDOWS_FENSTER_HPP

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include "plattform.hpp"

namespace plattform {

// errno for the last Win32 error of a file call.
fehlernr win_errno();

}  // namespace plattform

#endif
