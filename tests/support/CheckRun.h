// setupcheck run as the checker's suites run it: on a test folder, through the fault platform,
// with standard input, output and error in memory, and every diagnostic checked against the table.
#pragma once

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "TFaultPlatform.h"
#include "TestFolder.h"

struct TCheckRun {
  int Status;
  std::string Out, Err;
};

// The bytes of file, read from its start; closes it.
std::string ReadAll(std::FILE* file);

// Runs setupcheck with arguments on folder's setup.ini (or the scripts they name, in folder), with
// input on standard input.
TCheckRun Check(const TTestFolder& folder, std::vector<std::string> arguments, std::set<TOperation> faults = {},
                const std::string& input = "");

// The diagnostics with the folder taken off the file names.
std::string Diagnostics(const TTestFolder& folder, std::string err);
