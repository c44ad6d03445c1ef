// A record that any thread copies out and in whole, under an SRW lock of its own that
// is held only for the copy, never while a message is sent or a thread waited for.
#pragma once

#include <windows.h>

template <class Record>
struct SharedCopy {
    SRWLOCK lock = SRWLOCK_INIT;
    Record record;
};

template <class Record>
Record ReadCopy(SharedCopy<Record>& shared) {
    AcquireSRWLockShared(&shared.lock);
    Record copy = shared.record;
    ReleaseSRWLockShared(&shared.lock);
    return copy;
}

template <class Record>
void WriteCopy(SharedCopy<Record>& shared, const Record& record) {
    AcquireSRWLockExclusive(&shared.lock);
    shared.record = record;
    ReleaseSRWLockExclusive(&shared.lock);
}
