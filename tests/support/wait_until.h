// Waiting for a state another thread or process brings about: checked again and again,
// a millisecond apart, until it holds or the limit (there only so that a fault fails
// rather than hangs) has passed.
#pragma once
#include <chrono>
#include <thread>

namespace vd::test {

// Whether `done()` came to hold within `limit`.
template <typename Done>
bool waitUntil(Done&& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vd::test
