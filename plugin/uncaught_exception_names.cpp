// The C++ runtime names the type of an uncaught exception through __cxa_demangle, in
// the message it writes to the standard error before it ends the process. The player is
// a window program whose standard error nobody reads (what a user may see is the
// runtime's abort message, which names no type), and nothing else in the DLL demangles
// a name: so the type keeps its mangled form there ("St9bad_alloc"), and the runtime's
// demangler, about 46 KB of the DLL, is not linked in.
#include <cstddef>

// Status -2: "not a valid name under the C++ ABI mangling rules", on which the runtime
// prints the name as it is.
extern "C" char* __cxa_demangle(const char*, char*, size_t*, int* status) {
    if (status) *status = -2;
    return nullptr;
}
