// Small value types of the scanner library, and the names it takes over from the core library.
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "zentrova/zentrova.h"

namespace ZentrovaSDK {

using ZentrovaCore::Bitmap;
using ZentrovaCore::Point;
using ZentrovaCore::Quad;
using ZentrovaCore::Rect;
using ZentrovaCore::Results;
using ZentrovaCore::SampleBuffer;
using ZentrovaCore::Size;
using ZentrovaCore::ZVDecoderResult;

/// Components from 0 to 1, not premultiplied.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static constexpr Color black() { return {0, 0, 0}; }
    static constexpr Color white() { return {1, 1, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    [[nodiscard]] constexpr Color withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }

    friend bool operator==(const Color&, const Color&) = default;
};

/// A failure: a ZentrovaError in the domain "Zentrova", or one passed on from a library underneath.
struct Error {
    std::string domain;
    int code = 0;
    std::string message;

    friend bool operator==(const Error&, const Error&) = default;
};

/// A value that any thread may read or replace.
template <class T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : value_(std::move(value)) {}

    [[nodiscard]] T get() const {
        const std::lock_guard lock(mutex_);
        return value_;
    }

    void set(T value) {
        const std::lock_guard lock(mutex_);
        std::swap(value_, value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace ZentrovaSDK
