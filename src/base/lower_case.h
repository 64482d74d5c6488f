#pragma once
// Keys, tags and path names are compared in lower case.

#include <string>

// ASCII lower case; every other byte stays as it is.
std::string lowerCase(const std::string& text);
