#pragma once

#include <string>
#include <utility>
#include <vector>

// The fields of an application/x-www-form-urlencoded body, in order, decoded:
// "+" is a space, "%XY" the byte XY (a malformed escape stays as it is).
struct FormFields {
    std::vector<std::pair<std::string, std::string>> fields;
    // The first field of that name; empty when there is none.
    std::string Get(const std::string& key) const;
};

std::string DecodeFormComponent(const std::string& text);
FormFields DecodeFormBody(const std::string& body);
