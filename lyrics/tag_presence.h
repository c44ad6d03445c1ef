// Whether a track file may hold a tag at all, judged from its first and last bytes, so
// that a file with none is never handed to TagLib (which looks for an ID3v2 tag byte by
// byte through a file that is not an MP3). Pure rules: no Win32 here.
#pragma once

#include <cstddef>

// The bytes of a file's start and of its end that MayHoldTag looks at.
constexpr size_t kTagHeadBytes = 16;   // the ASF header's GUID
constexpr size_t kTagTailBytes = 128;  // an ID3v1 tag

// True when the file starts with what a tag or a container that TagLib reads tags from
// must start with: "ID3" (ID3v2), "fLaC", "OggS", "ftyp" at offset 4 (MP4), the ASF
// header's GUID, "RIFF" with "WAVE" at 8, "FORM" with "AIFF" or "AIFC" at 8; or when it
// ends with an APEv2 footer ("APETAGEX" 32 bytes from the end) or an ID3v1 tag ("TAG"
// 128 bytes from the end). `head` is the file's first min(size, kTagHeadBytes) bytes,
// `tail` its last min(size, kTagTailBytes) (the two overlap in a short file). An APEv2
// tag that stands before an ID3v1 tag needs no look of its own: the ID3v1 tag is enough.
bool MayHoldTag(const unsigned char* head, size_t headSize, const unsigned char* tail, size_t tailSize);
