# The DLL carries no C++ name demangler: its texts ("(anonymous namespace)",
# "decltype(auto)") come only with the runtime's __cxa_demangle.
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${DLL} demangler_texts REGEX "\\(anonymous namespace\\)|decltype\\(auto\\)")
if(demangler_texts)
    message(FATAL_ERROR "the DLL links the C++ runtime's demangler: ${demangler_texts}")
endif()
message(STATUS "no demangler in ${DLL}")
