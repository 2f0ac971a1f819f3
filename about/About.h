#pragma once
// What every Valmore program says about itself when asked: its version and its options.

#include <string>

namespace about {

// This build's version: the project's version, with the commit it was built from when it was
// built from a checkout ("1.0.0 (git 1a2b3c4d5e6f)").
std::string version();

// Answers --version or --help, whichever of the arguments comes first, on standard output:
// "PROGRAM VERSION", or the help text. True when it answered; the program then ends with 0.
bool answered(int argc, char** argv, const char* program, const char* help);

}  // namespace about
