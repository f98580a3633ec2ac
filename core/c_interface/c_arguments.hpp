#pragma once
// What the C interface checks of its arguments before it uses them: bytes
// given with a size must be there, and an enum argument must hold one of its
// constants. A C caller can pass any number as an enum; it is read as its
// underlying integer, never loaded as the enum, so that a number no constant
// names is a refusal rather than undefined behaviour.

#include <cstddef>
#include <cstring>
#include <optional>
#include <type_traits>

#include "vell/reading.hpp"
#include "vell/vell.h"

namespace vell::detail {

// NULL with a size above 0: bytes that cannot be read.
inline bool missingBytes(const void* bytes, std::size_t size) {
  return bytes == nullptr && size != 0;
}

// The integer an enum argument holds, copied out of its bytes.
template <typename Enum>
std::underlying_type_t<Enum> numberIn(const Enum& value) {
  static_assert(std::is_enum_v<Enum>);
  std::underlying_type_t<Enum> number;
  std::memcpy(&number, &value, sizeof number);
  return number;
}

// The reading `reading` names; nothing for a number that names none.
inline std::optional<Reading> readingFrom(const vell_reading& reading) {
  switch (numberIn(reading)) {
    case VELL_READ_STRICT: return Reading::strict;
    case VELL_READ_LENIENT: return Reading::lenient;
    default: return std::nullopt;
  }
}

// The form `form` names; nothing for a number that names none.
inline std::optional<vell_form> formFrom(const vell_form& form) {
  switch (numberIn(form)) {
    case VELL_FORM_EMPTY: return VELL_FORM_EMPTY;
    case VELL_FORM_BINARY: return VELL_FORM_BINARY;
    case VELL_FORM_TEXT: return VELL_FORM_TEXT;
    default: return std::nullopt;
  }
}

// Fills `*fault` (when not NULL) for VELL_INVALID_ARGUMENT and gives that code.
vell_code refuseArgument(vell_fault* fault);

}  // namespace vell::detail
