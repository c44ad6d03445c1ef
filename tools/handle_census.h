// The handles of this process, by kind. Wine 8 answers GetProcessHandleCount with 0,
// so they are found by asking about every handle value up to one far above any a test
// program reaches, and sorted by the kind of object (registry keys by their name), so
// that a growth can be told apart.
#pragma once

#include <windows.h>

#include <map>
#include <string>

using HandleKinds = std::map<std::string, int>;

HandleKinds TakeHandleCensus();
DWORD CountHandles(const HandleKinds& kinds);

// The threads of this process, as Toolhelp lists them.
int CountThreadsOfThisProcess();
