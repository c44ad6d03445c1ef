#include "track_tags.h"

#include <exception>
#include <string>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

namespace {

// Latin-1 text as the bytes the tag holds (TagLib takes each byte as the character of
// its value); anything else as UTF-8.
std::string TextBytes(const TagLib::String& text, TagTextEncoding encoding) {
    return text.to8Bit(encoding != TagTextEncoding::Latin1);
}

TagTextEncoding EncodingOf(TagLib::String::Type type) {
    switch (type) {
        case TagLib::String::Latin1: return TagTextEncoding::Latin1;
        case TagLib::String::UTF16: return TagTextEncoding::Utf16;
        case TagLib::String::UTF16BE: return TagTextEncoding::Utf16BigEndian;
        default: break;
    }
    return TagTextEncoding::Utf8;
}

// The three letters of an ID3v2 frame's language, when they are letters.
std::string LanguageOf(const TagLib::ByteVector& language) {
    std::string letters(language.data(), language.size());
    for (char letter : letters)
        if (!IsAsciiLetter(letter)) return std::string();
    return letters;
}

// A text too large for any real lyrics is not copied: the choice passes it over.
bool FitsLyricsLimit(const TagLib::String& text) { return text.size() <= kMaxLyricsFileBytes; }

void AddId3v2(const TagLib::ID3v2::Tag* tag, std::vector<TagLyricsSource>* sources) {
    if (!tag) return;
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("SYLT")) {
        const auto* synced = dynamic_cast<const TagLib::ID3v2::SynchronizedLyricsFrame*>(frame);
        if (!synced || synced->timestampFormat() != TagLib::ID3v2::SynchronizedLyricsFrame::AbsoluteMilliseconds)
            continue;
        TagLyricsSource source;
        source.field = "SYLT";
        source.language = LanguageOf(synced->language());
        source.encoding = EncodingOf(synced->textEncoding());
        source.synced = true;
        for (const auto& entry : synced->synchedText()) {
            if (!FitsLyricsLimit(entry.text)) continue;
            source.entries.push_back({entry.time, TextBytes(entry.text, source.encoding)});
        }
        sources->push_back(std::move(source));
    }
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("USLT")) {
        const auto* lyrics = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame);
        if (!lyrics || !FitsLyricsLimit(lyrics->text())) continue;
        TagLyricsSource source;
        source.field = "USLT";
        source.language = LanguageOf(lyrics->language());
        source.encoding = EncodingOf(lyrics->textEncoding());
        source.text = TextBytes(lyrics->text(), source.encoding);
        sources->push_back(std::move(source));
    }
}

void AddUtf8Text(TagFormat format, const char* field, const TagLib::String& text,
                 std::vector<TagLyricsSource>* sources) {
    if (!FitsLyricsLimit(text)) return;
    TagLyricsSource source;
    source.format = format;
    source.field = field;
    source.text = TextBytes(text, TagTextEncoding::Utf8);
    sources->push_back(std::move(source));
}

void AddApe(const TagLib::APE::Tag* tag, std::vector<TagLyricsSource>* sources) {
    if (!tag) return;
    const TagLib::APE::ItemListMap& items = tag->itemListMap();
    const auto item = items.find("LYRICS");
    if (item != items.end() && item->second.type() == TagLib::APE::Item::Text)
        AddUtf8Text(TagFormat::Ape, "Lyrics", item->second.values().toString("\n"), sources);
}

void AddXiph(const TagLib::Ogg::XiphComment* comment, std::vector<TagLyricsSource>* sources) {
    if (!comment) return;
    const TagLib::Ogg::FieldListMap& fields = comment->fieldListMap();
    for (const char* key : {"LYRICS", "UNSYNCEDLYRICS", "SYNCEDLYRICS"}) {
        const auto field = fields.find(key);
        if (field == fields.end()) continue;
        for (const TagLib::String& value : field->second) AddUtf8Text(TagFormat::Vorbis, key, value, sources);
    }
}

void AddMp4(const TagLib::MP4::Tag* tag, std::vector<TagLyricsSource>* sources) {
    if (!tag || !tag->contains("\251lyr")) return;
    for (const TagLib::String& value : tag->item("\251lyr").toStringList())
        AddUtf8Text(TagFormat::Mp4, "\xC2\xA9lyr", value, sources);
}

void AddAsf(const TagLib::ASF::Tag* tag, std::vector<TagLyricsSource>* sources) {
    if (!tag) return;
    for (const TagLib::ASF::Attribute& attribute : tag->attribute("WM/Lyrics")) {
        if (attribute.type() != TagLib::ASF::Attribute::UnicodeType) continue;
        const size_t before = sources->size();
        AddUtf8Text(TagFormat::Asf, "WM/Lyrics", attribute.toString(), sources);
        if (sources->size() > before) sources->back().encoding = TagTextEncoding::Utf16;
    }
}

void AddFileTags(TagLib::File* file, std::vector<TagLyricsSource>* sources) {
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        if (mpeg->hasID3v2Tag()) AddId3v2(mpeg->ID3v2Tag(), sources);
        if (mpeg->hasAPETag()) AddApe(mpeg->APETag(), sources);
    } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
        if (wav->hasID3v2Tag()) AddId3v2(wav->ID3v2Tag(), sources);
    } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
        if (aiff->hasID3v2Tag()) AddId3v2(aiff->tag(), sources);
    } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        if (flac->hasXiphComment()) AddXiph(flac->xiphComment(), sources);
    } else if (auto* ape = dynamic_cast<TagLib::APE::File*>(file)) {
        if (ape->hasAPETag()) AddApe(ape->APETag(), sources);
    } else if (auto* wavPack = dynamic_cast<TagLib::WavPack::File*>(file)) {
        if (wavPack->hasAPETag()) AddApe(wavPack->APETag(), sources);
    } else if (auto* musepack = dynamic_cast<TagLib::MPC::File*>(file)) {
        if (musepack->hasAPETag()) AddApe(musepack->APETag(), sources);
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        AddMp4(mp4->tag(), sources);
    } else if (auto* asf = dynamic_cast<TagLib::ASF::File*>(file)) {
        AddAsf(asf->tag(), sources);
    } else {
        // Ogg Vorbis, Opus, Speex and Ogg FLAC carry a Xiph comment as their tag.
        AddXiph(dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag()), sources);
    }
}

// The ID3v2 tag of the formats that carry one, or none.
TagLib::ID3v2::Tag* Id3v2TagOf(TagLib::File* file) {
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) return aiff->hasID3v2Tag() ? aiff->tag() : nullptr;
    return nullptr;
}

bool IsAscii(const TagLib::String& text) {
    for (wchar_t character : text)
        if (static_cast<unsigned>(character) > 0x7F) return false;
    return true;
}

// The text of an ID3v2 text frame, its Latin-1 bytes kept as they are; of any other
// tag, the text as UTF-8.
TagText TextOf(TagLib::ID3v2::Tag* id3v2, const char* frameId, const TagLib::String& text) {
    TagText result;
    if (id3v2) {
        const TagLib::ID3v2::FrameList& frames = id3v2->frameList(frameId);
        const auto* frame = frames.isEmpty() ? nullptr
                                             : dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames.front());
        result.ansi = frame && frame->textEncoding() == TagLib::String::Latin1 && !IsAscii(text);
    }
    result.bytes = text.to8Bit(!result.ansi);
    return result;
}

}  // namespace

void ReadTagInfoFrom(TagLib::IOStream* stream, TrackTagInfo* info) {
    *info = TrackTagInfo();
    try {
        TagLib::FileRef tags(stream, true, TagLib::AudioProperties::Fast);
        if (tags.isNull() || !tags.file()->isValid()) return;
        if (const TagLib::Tag* tag = tags.tag()) {
            TagLib::ID3v2::Tag* id3v2 = Id3v2TagOf(tags.file());
            info->title = TextOf(id3v2, "TIT2", tag->title());
            info->artist = TextOf(id3v2, "TPE1", tag->artist());
            info->album = TextOf(id3v2, "TALB", tag->album());
        }
        if (const TagLib::AudioProperties* audio = tags.audioProperties()) info->lengthSeconds = audio->lengthInSeconds();
    } catch (const std::exception&) {
        *info = TrackTagInfo();
    }
}

void ReadTagLyricsFrom(TagLib::IOStream* stream, std::vector<TagLyricsSource>* sources) {
    sources->clear();
    // Whatever TagLib throws (memory for a damaged tag's sizes) leaves the track without
    // tag lyrics: it never reaches the player.
    try {
        TagLib::FileRef tags(stream, false);
        if (tags.isNull() || !tags.file()->isValid()) return;
        AddFileTags(tags.file(), sources);
    } catch (const std::exception&) {
        sources->clear();
    }
}
