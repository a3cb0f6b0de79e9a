/*
 * Fills the Levenshtein table one row at a time, overwriting the same vector.
 */
#include "EditDistance.h"

#include <algorithm>
#include <vector>

std::size_t EditDistance(std::string_view one, std::string_view other, std::size_t limit) {
  // The distance is never below the difference in length.
  if ((one.size() > other.size() ? one.size() - other.size() : other.size() - one.size()) > limit) return limit + 1;
  std::vector<std::size_t> row(other.size() + 1);
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= one.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j < row.size(); ++j) {
      const std::size_t above = row[j];
      // diagonal still holds the previous row's value at j - 1, which row[j - 1] has lost.
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (one[i - 1] == other[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return std::min(row.back(), limit + 1);
}
