// SPDX-License-Identifier: GPL-3.0-or-later
// The upper halves of the vector registers, cleared before work in plain SSE
// code. A routine that leaves them dirty (256-bit instructions and no
// vzeroupper after them) slows the SSE code after it on Intel processors
// until the next vzeroupper: on Skylake each SSE instruction waits on the
// upper half it does not use; on others each switch between SSE code and
// AVX code (libm's FMA routines, glibc's string functions) saves or
// restores the halves. Qt 6.4 has two such routines, both a helper that
// takes its 256-bit value as an argument, after which GCC 12 returns without
// vzeroupper: the string hash on processors with VAES, which runs wherever
// Qt looks a name up (the command line's options, fonts, plugins), and the
// image fill on those with AVX2. A pass search took ten times as long after
// them. Each part that computes clears the state as it starts; nothing in
// the program keeps a value in those halves.
#pragma once

namespace kwel {

// vzeroupper where the processor and the system have AVX; nothing elsewhere.
void clearVectorUpperState();

}  // namespace kwel
