#pragma once
// The distinct strings of a text source, each kept once in blocks of its own,
// right after its 32-bit id.
// A tree whose strings view the store needs neither the source text nor a copy
// of every occurrence: a large source repeats a small vocabulary many times.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "shared/string_index.hpp"

namespace vell {

class TextStore {
 public:
  // A view of a string equal to `text` that lives as long as the store; equal
  // texts always give the same view.
  std::string_view keep(std::string_view text);

  // The position among the distinct strings (0, 1, 2... in the order they
  // were first kept) of a view that `keep` returned. Lets a later step look up
  // what it knows of a string in a plain list instead of hashing it again.
  static std::uint32_t idOf(std::string_view kept) {
    std::uint32_t id;
    std::memcpy(&id, kept.data() - sizeof id, sizeof id);
    return id;
  }

  // How many distinct strings are kept.
  std::size_t size() const { return count_; }

  // Frees what finding a text among the kept ones takes: once the reading is
  // done only the strings and their ids are needed, and for a text of mostly
  // distinct strings the index is the larger part. `keep` must not be called
  // afterwards.
  void forgetIndex();

 private:
  std::string_view copyIn(std::string_view text);

  std::vector<std::string_view> strings_;
  std::size_t count_ = 0;
  StringIndex index_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t room_ = 0;
};

}  // namespace vell
