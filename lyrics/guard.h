// Keeps C++ exceptions inside the plugin. Whatever calls in from outside (the host's
// callbacks, the system's window and dialog dispatch, the thread start) runs its body
// through RunGuarded, so that an exception never unwinds into code that cannot take it.
// Pure rules: no Win32 here, so they build and are tested natively too.
#pragma once

// Returns body(); when it throws, whatever it throws, returns onException() instead.
template <typename Body, typename OnException>
auto RunGuarded(Body&& body, OnException&& onException) noexcept -> decltype(body()) {
    try {
        return body();
    } catch (...) {
        return onException();
    }
}
