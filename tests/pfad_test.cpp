// SPDX-License-Identifier: MIT
// The paths that pwdkrypt builds, the same on every system: the folder of
// a target is a whole string of its own, whatever its buffer held before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "plattform.hpp"

namespace {

TEST(pfad, ordner_von_ueber_altem_inhalt) {
  struct fall {
    const char* pfad;
    const char* ordner;
  };
  for (const fall& f : {fall{"sub/a", "sub"}, fall{"a", "."}, fall{"/a", "/"},
                        fall{"x/y/z", "x/y"}}) {
    char ordner[plattform::pfad_max];
    std::memset(ordner, 'x', sizeof ordner);
    ASSERT_EQ(plattform::ordner_von(f.pfad, ordner), 0) << f.pfad;
    char* ende = std::find(std::begin(ordner), std::end(ordner), '\0');
    EXPECT_EQ(std::string(std::begin(ordner), ende), f.ordner) << f.pfad;
  }
}

}  // namespace
