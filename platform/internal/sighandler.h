// Installing a signal handler over the one in place, which the caller keeps to put back.
#pragma once
#include <csignal>

namespace vd::terminternal {

// The handler now in place for `sig` into *old; false when it cannot be read.
inline bool currentHandler(int sig, struct sigaction* old) { return ::sigaction(sig, nullptr, old) == 0; }

// `handler` installed for `sig`, no signal blocked while it runs; true when it is in place.
inline bool installHandler(int sig, void (*handler)(int), int flags = SA_RESTART) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = handler;
    sa.sa_flags = flags;
    return ::sigaction(sig, &sa, nullptr) == 0;
}

// The same for a handler that takes the signal's information.
inline bool installHandler(int sig, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_sigaction = handler;
    sa.sa_flags = SA_SIGINFO;
    return ::sigaction(sig, &sa, nullptr) == 0;
}

} // namespace vd::terminternal
