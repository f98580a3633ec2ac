#pragma once
// Whether the 16-byte SSE2 instructions are there: on every x86-64
// processor, and on 32-bit x86 where the compiler is told so. The scans that
// use them have a plain loop for every other processor.

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define VELL_SSE2 1
#else
#define VELL_SSE2 0
#endif
