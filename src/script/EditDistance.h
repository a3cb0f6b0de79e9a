// How far apart two words are, for the "did you mean" of a misspelt header or code.
#pragma once

#include <cstddef>
#include <string_view>

// How many single-character insertions, deletions and replacements make one text the other.
// Past limit, only that it is more: limit + 1.
std::size_t EditDistance(std::string_view one, std::string_view other, std::size_t limit);
