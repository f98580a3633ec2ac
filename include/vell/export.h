#ifndef VELL_EXPORT_H
#define VELL_EXPORT_H
/* VELL_API marks the library's public functions and classes: the only names
 * a shared build of the library exports. Everything else in it is hidden, so
 * that callers cannot come to depend on the library's insides. For a static
 * library (the default) the mark changes nothing. Plain C99, as vell.h is.
 *
 * The library's build defines VELL_BUILDING_SHARED while it builds a shared
 * library, and its CMake package gives callers of a shared library
 * VELL_SHARED: on Windows they import what the DLL exports. */

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(VELL_BUILDING_SHARED)
#define VELL_API __declspec(dllexport)
#elif defined(VELL_SHARED)
#define VELL_API __declspec(dllimport)
#else
#define VELL_API
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define VELL_API __attribute__((visibility("default")))
#else
#define VELL_API
#endif

#endif
