#include "track_tags.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/rifffile.h>
#include <taglib/speexfile.h>
#include <taglib/synchronizedlyricsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tiostream.h>
#include <taglib/trueaudiofile.h>
#include <taglib/unknownframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include "legacy_encoding.h"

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

// The frames TagLib parses for the plugin. SYLT is read from its bytes (ReadSyltFields)
// in one pass: TagLib's parse of entries without terminators takes time in the square
// of their count.
bool IsParsedFrame(const TagLib::ByteVector& id) {
    return id == "USLT" || id == "TXXX" || id == "TIT2" || id == "TPE1" || id == "TALB";
}

// What a compressed frame is renamed to: no frame that the plugin reads.
const char kDeflatedFrameId[] = "ZLIB";

// The type of a member function's one argument.
template <typename Member>
struct ArgumentOf;
template <typename Class, typename Argument>
struct ArgumentOf<bool (Class::*)(Argument) const> {
    using Type = Argument;
};

// TagLib's frame factory, but for the frames it parses: any frame but those above
// (chapters and tables of contents, whose frames nest without a bound and would take
// the caller's stack with them, covers, and the rest) it keeps as its bytes, unread. A
// compressed frame, which TagLib inflates without a bound, is kept as its deflated
// bytes under another name: its flags cleared, so that nothing inflates it.
class ReadFramesFactory : public TagLib::ID3v2::FrameFactory {
    // Frame::Header is Frame's protected class, which only the factory itself may name:
    // its type is taken from the member this class overrides.
    using FrameHeader = ArgumentOf<decltype(&ReadFramesFactory::updateFrame)>::Type;

  protected:
    bool updateFrame(FrameHeader header) const override {
        if (!FrameFactory::updateFrame(header)) return false;
        if (header->compression()) {
            const unsigned int size = header->frameSize();
            // The header as TagLib writes it has no flags (only ID3v2.3 and 2.4 have any).
            header->setData(header->render(), header->version());
            header->setFrameSize(size);
            header->setFrameID(kDeflatedFrameId);
            return false;
        }
        return IsParsedFrame(header->frameID());
    }
};

// The one factory, used by any thread: TagLib only reads it.
TagLib::ID3v2::FrameFactory* ReadFrames() {
    static ReadFramesFactory factory;
    return &factory;
}

void AddSylt(const TagLib::ID3v2::Frame* frame, std::vector<TagLyricsSource>* sources) {
    const auto* unparsed = dynamic_cast<const TagLib::ID3v2::UnknownFrame*>(frame);
    if (!unparsed) return;
    const TagLib::ByteVector fields = unparsed->data();
    TagLyricsSource source;
    if (ReadSyltFields(reinterpret_cast<const unsigned char*>(fields.data()), fields.size(), &source))
        sources->push_back(std::move(source));
}

// A TXXX frame of lyrics, by the names taggers give it in any letter case (ffmpeg's
// "lyrics" key becomes one named "USLT"): its first value.
void AddUserText(const TagLib::ID3v2::Frame* frame, std::vector<TagLyricsSource>* sources) {
    const auto* text = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
    if (!text) return;
    const TagLib::String name = text->description().upper();
    if (name != "LYRICS" && name != "UNSYNCEDLYRICS" && name != "SYNCEDLYRICS" && name != "USLT") return;
    const TagLib::StringList fields = text->fieldList();
    if (fields.size() < 2 || !FitsLyricsLimit(fields[1])) return;
    TagLyricsSource source;
    source.field = "TXXX " + text->description().to8Bit(true);
    source.encoding = EncodingOf(text->textEncoding());
    source.text = TextBytes(fields[1], source.encoding);
    sources->push_back(std::move(source));
}

void AddId3v2(const TagLib::ID3v2::Tag* tag, std::vector<TagLyricsSource>* sources) {
    if (!tag) return;
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("SYLT")) AddSylt(frame, sources);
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
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("TXXX")) AddUserText(frame, sources);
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
        AddUtf8Text(TagFormat::Ape, "Lyrics", item->second.toString(), sources);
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

// A RIFF file's chunks as TagLib finds them, for the ID3v2 chunk of a WAV or AIFF file,
// which TagLib's own classes for those read through its default frame factory.
class RiffChunks : public TagLib::RIFF::File {
  public:
    RiffChunks(TagLib::IOStream* stream, bool aiff)
        : TagLib::RIFF::File(stream, aiff ? BigEndian : LittleEndian), aiff_(aiff) {}
    bool IsAiff() const { return aiff_; }
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }

    // The first chunk named "ID3 " or "id3 ", read as those classes read it; none
    // when there is none.
    std::unique_ptr<TagLib::ID3v2::Tag> ReadId3v2Tag() {
        for (unsigned int chunk = 0; chunk < chunkCount(); ++chunk)
            if (chunkName(chunk) == "ID3 " || chunkName(chunk) == "id3 ")
                return std::make_unique<TagLib::ID3v2::Tag>(this, chunkOffset(chunk), ReadFrames());
        return nullptr;
    }

  private:
    bool aiff_;
};

enum class TrackFormat {
    Mpeg, Vorbis, OggFlac, Flac, Musepack, WavPack, Speex, Opus, TrueAudio, Mp4, Asf, Aiff, Wav, Ape
};

struct FormatRule {
    TrackFormat format;
    const char* extensions;  // upper case, each between spaces
    bool (*isSupported)(TagLib::IOStream* stream);
};

// The formats TagLib's FileRef opens, but for the tracker modules, which hold no lyrics,
// in the order it tries their content.
const FormatRule kFormats[] = {
    {TrackFormat::Mpeg, " MP3 ", TagLib::MPEG::File::isSupported},
    {TrackFormat::Vorbis, " OGG ", TagLib::Ogg::Vorbis::File::isSupported},
    {TrackFormat::OggFlac, " ", TagLib::Ogg::FLAC::File::isSupported},
    {TrackFormat::Flac, " FLAC ", TagLib::FLAC::File::isSupported},
    {TrackFormat::Musepack, " MPC ", TagLib::MPC::File::isSupported},
    {TrackFormat::WavPack, " WV ", TagLib::WavPack::File::isSupported},
    {TrackFormat::Speex, " SPX ", TagLib::Ogg::Speex::File::isSupported},
    {TrackFormat::Opus, " OPUS ", TagLib::Ogg::Opus::File::isSupported},
    {TrackFormat::TrueAudio, " TTA ", TagLib::TrueAudio::File::isSupported},
    {TrackFormat::Mp4, " M4A M4R M4B M4P MP4 3G2 M4V ", TagLib::MP4::File::isSupported},
    {TrackFormat::Asf, " WMA ASF ", TagLib::ASF::File::isSupported},
    {TrackFormat::Aiff, " AIF AIFF AFC AIFC ", TagLib::RIFF::AIFF::File::isSupported},
    {TrackFormat::Wav, " WAV ", TagLib::RIFF::WAV::File::isSupported},
    {TrackFormat::Ape, " APE ", TagLib::APE::File::isSupported},
};

// A file of the format, its ID3v2 frames read through ReadFrames; WAV and AIFF as
// their chunks alone.
TagLib::File* NewTrackFile(TrackFormat format, TagLib::IOStream* stream, bool properties) {
    constexpr auto style = TagLib::AudioProperties::Fast;
    switch (format) {
        case TrackFormat::Mpeg: return new TagLib::MPEG::File(stream, ReadFrames(), properties, style);
        case TrackFormat::Vorbis: return new TagLib::Ogg::Vorbis::File(stream, properties, style);
        case TrackFormat::OggFlac: return new TagLib::Ogg::FLAC::File(stream, properties, style);
        case TrackFormat::Flac: return new TagLib::FLAC::File(stream, ReadFrames(), properties, style);
        case TrackFormat::Musepack: return new TagLib::MPC::File(stream, properties, style);
        case TrackFormat::WavPack: return new TagLib::WavPack::File(stream, properties, style);
        case TrackFormat::Speex: return new TagLib::Ogg::Speex::File(stream, properties, style);
        case TrackFormat::Opus: return new TagLib::Ogg::Opus::File(stream, properties, style);
        case TrackFormat::TrueAudio: return new TagLib::TrueAudio::File(stream, ReadFrames(), properties, style);
        case TrackFormat::Mp4: return new TagLib::MP4::File(stream, properties, style);
        case TrackFormat::Asf: return new TagLib::ASF::File(stream, properties, style);
        case TrackFormat::Aiff: return new RiffChunks(stream, true);
        case TrackFormat::Wav: return new RiffChunks(stream, false);
        case TrackFormat::Ape: break;
    }
    return new TagLib::APE::File(stream, properties, style);
}

std::string UpperCaseExtension(TagLib::IOStream* stream) {
#ifdef _WIN32
    const TagLib::String name = stream->name().toString();
#else
    const TagLib::String name(stream->name());
#endif
    const int dot = name.rfind(".");
    return dot < 0 ? std::string() : name.substr(dot + 1).upper().to8Bit(true);
}

std::unique_ptr<TagLib::File> ValidOrNone(TagLib::File* file) {
    std::unique_ptr<TagLib::File> owned(file);
    if (!owned->isValid()) owned.reset();
    return owned;
}

// The track's file, its format chosen as FileRef chooses it: by the name's extension
// when that gives a valid file, else by the content; none when neither does.
std::unique_ptr<TagLib::File> OpenTrackFile(TagLib::IOStream* stream, bool properties) {
    const std::string extension = UpperCaseExtension(stream);
    if (!extension.empty() && extension.find(' ') == std::string::npos) {
        for (const FormatRule& rule : kFormats) {
            if (!std::strstr(rule.extensions, (" " + extension + " ").c_str())) continue;
            if (auto file = ValidOrNone(NewTrackFile(rule.format, stream, properties))) return file;
            break;
        }
    }
    for (const FormatRule& rule : kFormats)
        if (rule.isSupported(stream)) return ValidOrNone(NewTrackFile(rule.format, stream, properties));
    return nullptr;
}

void AddFileTags(TagLib::File* file, std::vector<TagLyricsSource>* sources) {
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        if (mpeg->hasID3v2Tag()) AddId3v2(mpeg->ID3v2Tag(), sources);
        if (mpeg->hasAPETag()) AddApe(mpeg->APETag(), sources);
    } else if (auto* riff = dynamic_cast<RiffChunks*>(file)) {
        AddId3v2(riff->ReadId3v2Tag().get(), sources);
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

// No frame that TagLib's default factory parses without a bound (nested chapters,
// compressed frames) or at a cost out of proportion (SYLT): the WAV and AIFF classes,
// which read the chunk through it, may then read the file.
bool DefaultFactoryMayRead(const TagLib::ID3v2::Tag& tag) {
    const TagLib::ID3v2::FrameListMap& frames = tag.frameListMap();
    for (const char* id : {"CHAP", "CTOC", "SYLT", kDeflatedFrameId})
        if (frames.contains(id)) return false;
    return true;
}

// The text of an ID3v2 text frame declared Latin-1 by what its bytes read as
// (ChooseLegacyEncoding): Shift_JIS or GBK as the bytes the tag holds (ansi), UTF-8 as it
// is, Western from code page 1252; of any other frame or tag, the text as UTF-8.
TagText TextOf(TagLib::ID3v2::Tag* id3v2, const char* frameId, const TagLib::String& text) {
    TagText result;
    const TagLib::ID3v2::FrameList* frames = id3v2 ? &id3v2->frameList(frameId) : nullptr;
    const auto* frame = frames && !frames->isEmpty()
                            ? dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frames->front())
                            : nullptr;
    if (!frame || frame->textEncoding() != TagLib::String::Latin1) {
        result.bytes = text.to8Bit(true);
        return result;
    }
    const std::string bytes = text.to8Bit(false);
    switch (ChooseLegacyEncoding(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
        case LegacyEncoding::ShiftJis:
        case LegacyEncoding::Gbk:
            result.ansi = true;
            result.bytes = bytes;
            break;
        case LegacyEncoding::Utf8: result.bytes = bytes; break;
        case LegacyEncoding::Western: {
            std::vector<char> utf8;
            AppendWesternAsUtf8(bytes.data(), bytes.size(), &utf8);
            result.bytes.assign(utf8.begin(), utf8.end());
            break;
        }
    }
    return result;
}

}  // namespace

void ReadTagInfoFrom(TagLib::IOStream* stream, TrackTagInfo* info) {
    *info = TrackTagInfo();
    try {
        std::unique_ptr<TagLib::File> file = OpenTrackFile(stream, true);
        if (!file) return;
        // A WAV or AIFF file's length and other tags come from its own class, when that
        // can read its ID3v2 chunk safely; else its ID3v2 chunk alone is read.
        std::unique_ptr<TagLib::ID3v2::Tag> chunkTag;
        if (auto* riff = dynamic_cast<RiffChunks*>(file.get())) {
            chunkTag = riff->ReadId3v2Tag();
            if (!chunkTag || DefaultFactoryMayRead(*chunkTag)) {
                const bool aiff = riff->IsAiff();
                chunkTag.reset();
                file.reset();
                constexpr auto style = TagLib::AudioProperties::Fast;
                if (aiff)
                    file = ValidOrNone(new TagLib::RIFF::AIFF::File(stream, true, style));
                else
                    file = ValidOrNone(new TagLib::RIFF::WAV::File(stream, true, style));
                if (!file) return;
            }
        }
        TagLib::ID3v2::Tag* id3v2 = chunkTag ? chunkTag.get() : Id3v2TagOf(file.get());
        if (const TagLib::Tag* tag = chunkTag ? chunkTag.get() : file->tag()) {
            info->title = TextOf(id3v2, "TIT2", tag->title());
            info->artist = TextOf(id3v2, "TPE1", tag->artist());
            info->album = TextOf(id3v2, "TALB", tag->album());
        }
        if (const TagLib::AudioProperties* audio = file->audioProperties())
            info->lengthSeconds = audio->lengthInSeconds();
    } catch (const std::exception&) {
        *info = TrackTagInfo();
    }
}

void ReadTagLyricsFrom(TagLib::IOStream* stream, std::vector<TagLyricsSource>* sources) {
    sources->clear();
    // Whatever TagLib throws (memory for a damaged tag's sizes) leaves the track without
    // tag lyrics: it never reaches the player.
    try {
        if (std::unique_ptr<TagLib::File> file = OpenTrackFile(stream, false)) AddFileTags(file.get(), sources);
    } catch (const std::exception&) {
        sources->clear();
    }
}
