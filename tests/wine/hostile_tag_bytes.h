// Hostile ID3v2 and APEv2 tags, made byte by byte, in tracks that TagLib opens: shared
// by the tests of the DLL and of lyrics-check, which read tags alike.
#pragma once

#include <string>

std::string SynchSafe(uint32_t value);
// An ID3v2.4 frame header for a body of this size, and a whole frame.
std::string FrameHeader(const char* id, size_t bodySize, const char* flags = "\0\0");
std::string Frame(const char* id, const std::string& body);
// A USLT frame, in UTF-8 unless another encoding byte is given.
std::string Uslt(const std::string& text, char encoding = '\x03');
// An MP3 of four silent MPEG-1 layer III frames, an ID3v2.4 tag of these frames before
// them and `after` after them.
std::string Mp3(const std::string& frames, const std::string& after = "");
// A WAV file of a little silence with an "id3 " chunk holding an ID3v2.4 tag of these frames.
std::string Wav(const std::string& frames);
// Frames of `id` nested `depth` deep, each holding the next after `fields`, the last a title.
std::string Nested(const char* id, const std::string& fields, int depth);
// Chapters (CHAP) and tables of contents (CTOC) nested in about 256 KiB.
std::string NestedChapters();
std::string NestedTablesOfContents();
// A SYLT frame in milliseconds whose entries have no terminator, of about `size` bytes.
std::string SyltWithoutTerminators(size_t size);
// A compressed frame whose zlib stream inflates to 512 MiB of zeros.
std::string ZlibBomb();
// An APEv2 tag (footer only) with one "Lyrics" text item of these values (zero-separated).
std::string ApeLyrics(const std::string& values);
