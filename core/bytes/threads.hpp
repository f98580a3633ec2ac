#pragma once
// Whether the standard library can start threads. They are missing from
// WebAssembly built without them and from MinGW's win32 thread model; work
// that would go to a second thread is then done in line.

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define VELL_THREADS 0
#elif defined(__GLIBCXX__) && !defined(_GLIBCXX_HAS_GTHREADS)
#define VELL_THREADS 0
#else
#define VELL_THREADS 1
#endif
