// SPDX-License-Identifier: MIT
// One internal header, named by KOPF: a project that adds ours must not
// find it.
#include KOPF

int main() { return 0; }
