#pragma once
// Everything the library offers: converting in memory or as a stream,
// files, building a tree, reading binary files in place; checking text
// sources and binary files beyond that.

#include "convert.hpp"       // IWYU pragma: export
#include "document.hpp"      // IWYU pragma: export
#include "fault.hpp"         // IWYU pragma: export
#include "files.hpp"         // IWYU pragma: export
#include "lint.hpp"          // IWYU pragma: export
#include "naming.hpp"        // IWYU pragma: export
#include "outline.hpp"       // IWYU pragma: export
#include "reading.hpp"       // IWYU pragma: export
#include "stream.hpp"        // IWYU pragma: export
#include "tree_builder.hpp"  // IWYU pragma: export
#include "vell/version.hpp"  // IWYU pragma: export (written by CMake)
