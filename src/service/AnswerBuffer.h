#pragma once

#include <QByteArray>

#include <cstddef>

// Room for one answer of the web service, owned by the caller. A text answer
// holds at most capacity - 1 bytes (the last byte is its terminator); a
// picture answer holds at most capacity bytes.
struct AnswerBuffer {
    static constexpr std::size_t kTextCapacity = 16384;
    static constexpr std::size_t kPictureCapacity = 524288;

    explicit AnswerBuffer(std::size_t room = kTextCapacity) : capacity(room) {}

    std::size_t capacity;
    QByteArray bytes;
};
