// A script and its fixed form as a unified diff, which git apply and patch -p1 take: the diff
// that --diff prints.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The diff that turns before into after, scripts of the same lines but for those of changed (from
// 1, in order), each line ending at its line feed: "--- a/PATH" and "+++ b/PATH", then a hunk of
// three lines of context around each run of changes. path is named with '/' between its folders,
// quoted as git quotes it where it holds a quote, a backslash left, a control character or a byte
// of 0x80 or more. "" when nothing changed.
std::string UnifiedDiff(std::string_view path, std::string_view before, std::string_view after,
                        const std::vector<int>& changed);

// The first line of diff (from 1) that a terminal or a CI log would act on if it were shown as it
// is: one with a control character but a tab (a carriage return before its line feed aside), or
// that a CI runner takes for a workflow command; 0 when there is none.
int FirstUnsafeLine(std::string_view diff);
