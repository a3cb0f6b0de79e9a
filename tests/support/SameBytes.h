// A comparison of long byte strings, such as a whole batch, that says where they first differ
// instead of printing both in full.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

// bytes as a test log shows them: printable ASCII as it is, every other byte as \xNN.
inline std::string ShownBytes(std::string_view bytes) {
  std::string shown;
  for (const char c : bytes) {
    if (c >= ' ' && c <= '~') {
      shown += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
      shown += escape;
    }
  }
  return shown;
}

// For EXPECT_PRED_FORMAT2(SameBytes, actual, expected): equal, or the first byte at which they
// differ, with both from a little before it, and their sizes.
inline testing::AssertionResult SameBytes(const char* actualText, const char* expectedText, const std::string& actual,
                                          const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const std::size_t at =
      static_cast<std::size_t>(std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first -
                               actual.begin());
  const std::size_t from = at < 20 ? 0 : at - 20;
  return testing::AssertionFailure() << actualText << " (" << actual.size() << " bytes) and " << expectedText << " ("
                                     << expected.size() << " bytes) first differ at byte " << at << "; from byte "
                                     << from << ":\n  actual:   " << ShownBytes(std::string_view(actual).substr(from, 60))
                                     << "\n  expected: " << ShownBytes(std::string_view(expected).substr(from, 60));
}
