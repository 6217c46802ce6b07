#pragma once

#include <QByteArray>

// The longest beginning of UTF-8 `bytes` of at most `maxBytes` bytes that
// ends with a whole character.
inline QByteArray Utf8Prefix(const QByteArray& bytes, int maxBytes) {
    if (bytes.size() <= maxBytes) return bytes;
    int cut = maxBytes < 0 ? 0 : maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) --cut;
    return bytes.left(cut);
}
