/*
 * Splits a url-encoded form body into name-value pairs and undoes its percent and plus encoding.
 */
#include "server/FormDecoding.h"

#include <sstream>

std::string FormFields::Get(const std::string& key) const {
    // A linear scan in body order, so a repeated name answers with its first value.
    for (const auto& [name, value] : fields)
        if (name == key) return value;
    return {};
}

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string DecodeFormComponent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && Hex(text[i + 1]) >= 0 && Hex(text[i + 2]) >= 0) {
            out += static_cast<char>(Hex(text[i + 1]) * 16 + Hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

FormFields DecodeFormBody(const std::string& body) {
    FormFields form;
    std::stringstream pieces(body);
    // Splitting comes before decoding, so an encoded "%26" or "%3D" stays inside its value; empty
    // pieces, like the one in "a=1&&b=2", are skipped.
    for (std::string field; std::getline(pieces, field, '&');) {
        if (field.empty()) continue;
        // Only the first "=" splits, so "k=a=b" gives the value "a=b"; a piece without one gets an
        // empty value.
        const auto eq = field.find('=');
        if (eq == std::string::npos) {
            form.fields.emplace_back(DecodeFormComponent(field), std::string());
        } else {
            form.fields.emplace_back(DecodeFormComponent(field.substr(0, eq)),
                                     DecodeFormComponent(field.substr(eq + 1)));
        }
    }
    return form;
}
