// Asking the player for the current track's artist and title through its DDE client.
#pragma once

#include <string>

constexpr int kTrackInfoClientFailed = -1;  // a run of DDEClientC.exe could not be started
constexpr int kTrackInfoNoReply = -2;       // a run gave no usable reply

// A search thread; takes no lock. Runs "DDEClientC.exe XTYP_REQUEST /fileinfo Artist",
// then the same for Title, and
// cuts each value out of what the run wrote to its standard error. A run that writes
// more than 64 KiB or has not ended within 5 s gives no usable reply, and its client is
// ended. An output gets a value only when its run succeeded. Returns 0, or the title
// run's failure, else the artist run's.
int QueryTrackInfo(std::string* artist, std::string* title);
