// The reference service's decoding of what a client sends: form bodies, the
// UTF-8 check, dates and times, hexadecimal records and member lists.
#include "server/FormDecoding.h"
#include "server/ServiceImpl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const FormFields form = DecodeFormBody(text);
    for (const auto& [key, value] : form.fields) {
        (void)svc::IsUtf8(key);
        (void)svc::IsUtf8(value);
        (void)svc::Utf8Prefix(value, 1023);
        (void)svc::ParseDate(value);
        (void)svc::FromHex(value);
        try {
            (void)svc::RequireDateTime(value);
        } catch (const svc::Refusal&) {
        }
        try {
            (void)svc::MemberList(value);
        } catch (const svc::Refusal&) {
        }
        try {
            (void)svc::RequireInt(value, "number", 0, 1000000);
            (void)svc::RequireReal(value, "number", 1, 500);
        } catch (const svc::Refusal&) {
        }
    }
    return 0;
}
