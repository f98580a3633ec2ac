#pragma once
// Small trees written out by hand in both forms: the binary file, word by
// word, and the text source exactly as the decompiler writes it.

#include <string>

#include "workspace.hpp"

namespace vell::e2e::trees {

// Root "config" (size = 10) with one child "item" (label = two words).
// Records at 8 (root, 24 bytes) and 32 (item, 24 bytes); pool from 56.
inline std::string configBinary() {
  return words({0x11B1, 1}) +                        // header
         words({56, kNoLink, 32, 1, 63, 68}) +       // config: first child at 32; size = 10
         words({71, kNoLink, kNoLink, 1, 76, 82}) +  // item: label = two words
         zeroEnded("config") +                       // 56
         zeroEnded("size") +                         // 63
         zeroEnded("10") +                           // 68
         zeroEnded("item") +                         // 71
         zeroEnded("label") +                        // 76
         zeroEnded("two words");                     // 82, end of file at 92
}

inline const std::string kConfigText =
    "XMLB config {\r\n"
    "size = 10 ;\r\n"
    "   item {\r\n"
    "   label = two words ;\r\n"
    "   }\r\n"
    "\r\n"
    "}\r\n";

// Root "a" with children "b" and "d"; "b" has one child "c"; no attributes.
// Records at 8, 24, 40 and 56 (16 bytes each); pool from 72.
inline std::string nestingBinary() {
  return words({0x11B1, 1}) +                // header
         words({72, kNoLink, 24, 0}) +       // a: first child b
         words({74, 56, 40, 0}) +            // b: next sibling d, after c; first child c
         words({76, kNoLink, kNoLink, 0}) +  // c
         words({78, kNoLink, kNoLink, 0}) +  // d
         zeroEnded("a") + zeroEnded("b") + zeroEnded("c") + zeroEnded("d");
}

inline const std::string kNestingText =
    "XMLB a {\r\n"
    "   b {\r\n"
    "      c {\r\n"
    "      }\r\n"
    "\r\n"
    "   }\r\n"
    "\r\n"
    "   d {\r\n"
    "   }\r\n"
    "\r\n"
    "}\r\n";

// One group "x" without attributes or children.
inline std::string singleGroupBinary() {
  return words({0x11B1, 1}) + words({24, kNoLink, kNoLink, 0}) + zeroEnded("x");
}

inline const std::string kSingleGroupText =
    "XMLB x {\r\n"
    "}\r\n";

}  // namespace vell::e2e::trees
