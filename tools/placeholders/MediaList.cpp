/*
 * Reads a text list of media files, one entry per line, into checked MediaEntry values.
 * parseMediaList cuts the text into lines, splitFields cuts a line into fields, and entryOf
 * recognizes each field by its form, fills in defaults and checks ranges and file extensions.
 * Repeated paths are compared after the defaults are in. The first error ends the parse with the
 * file name and line number in front.
 */
#include "placeholders/MediaList.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "vm/module/ModulePath.h"

namespace placeholders {
namespace {

struct Field {
    std::string text;
    // Quoted text is taken as a path only: as a kind, size, length, colour or "transparent" it is
    // refused.
    bool quoted = false;
};

// The fields of one line; false with a message when a quote is left open.
bool splitFields(std::string_view line, std::vector<Field>& fields, std::string& error) {
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) return true;
        bool lineStart = fields.empty();
        // A '#' that opens the line makes all of it a comment. Later on it does so only as the
        // line's last character or before a space or tab, so in "a.png image #ff0000 # red" the
        // colour is kept and "# red" is dropped.
        if (line[i] == '#' && (lineStart || i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t'))
            return true;
        Field f;
        if (line[i] == '"') {
            f.quoted = true;
            ++i;
            while (i < line.size() && line[i] != '"') {
                // A backslash makes the next character plain text, so a quoted path can contain a
                // quote or a backslash.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                f.text += line[i++];
            }
            if (i >= line.size()) {
                error = "a quoted path is not closed";
                return false;
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') f.text += line[i++];
        }
        fields.push_back(std::move(f));
    }
}

// Compares with kindName, so the words read here and those in messages stay the same. A new kind
// must be added to this list as well as to kindName.
std::optional<MediaKind> kindOf(std::string_view word) {
    for (MediaKind k : {MediaKind::Image, MediaKind::Sound, MediaKind::Music, MediaKind::Video})
        if (word == kindName(k)) return k;
    return std::nullopt;
}

// "a/B.PNG" gives ".png". A dot in a folder name does not count, and neither does one that begins
// the file name: "a.b/c" and ".png" both give an empty string.
std::string lowerExtension(std::string_view path) {
    size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string ext(name.substr(dot));
    // The parameter is an unsigned char because tolower is undefined for the negative values a
    // plain char can have.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool readInt(std::string_view s, int& out) {
    // Six characters always fit an int. A minus sign is still accepted here; entryOf's range check
    // refuses such sizes.
    if (s.empty() || s.size() > 6) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be used up, so "720x2" is not read as 720.
    return ec == std::errc() && p == s.data() + s.size();
}

bool readSize(std::string_view s, int& w, int& h) {
    size_t x = s.find('x');
    return x != std::string_view::npos && readInt(s.substr(0, x), w) && readInt(s.substr(x + 1), h);
}

// "2.5s" gives 2.5. Forms such as "infs" and "nans" also pass here and are stopped by the length
// check in entryOf.
bool readSeconds(std::string_view s, double& out) {
    if (s.size() < 2 || s.back() != 's') return false;
    s.remove_suffix(1);
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// "#FF8000" gives 0xFF8000, with red in the highest of the three bytes.
bool readColour(std::string_view s, std::uint32_t& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    auto [p, ec] = std::from_chars(s.data() + 1, s.data() + 7, out, 16);
    return ec == std::errc() && p == s.data() + 7;
}

// Looks at the first character of each name in the path: "a/.b/c" is hidden, "a/b.c" is not.
bool hiddenComponent(std::string_view path) {
    size_t start = 0;
    while (start <= path.size()) {
        if (start < path.size() && path[start] == '.') return true;
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) return false;
        start = slash + 1;
    }
    return false;
}

// The entry of one line's fields, or a message.
std::variant<MediaEntry, std::string> entryOf(const std::vector<Field>& fields) {
    MediaEntry e;
    // Needs at least one field; parseMediaList skips empty lines before it calls this.
    e.path = fields[0].text;
    if (!vm::isSafeModulePath(e.path)) return "'" + e.path + "' is not a relative path of names";
    if (hiddenComponent(e.path)) return "'" + e.path + "': a name beginning with '.' is never packed";
    if (fields.size() < 2) return "'" + e.path + "' needs a kind: image, sound, music or video";
    auto kind = fields[1].quoted ? std::nullopt : kindOf(fields[1].text);
    if (!kind) return "unknown kind '" + fields[1].text + "' (image, sound, music or video)";
    e.kind = *kind;
    const bool picture = e.kind == MediaKind::Image || e.kind == MediaKind::Video;
    const bool timed = e.kind != MediaKind::Image;
    bool sized = false, lengthGiven = false;
    for (size_t i = 2; i < fields.size(); ++i) {
        const std::string& f = fields[i].text;
        std::uint32_t colour = 0;
        // The forms are tried in turn, and the attributes may come in any order. A failed try can
        // leave a number in width or seconds, but text that starts like a size or length and fails
        // matches nothing later, so the entry is refused.
        if (!fields[i].quoted && readSize(f, e.width, e.height)) {
            if (!picture) return std::string("a ") + kindName(e.kind) + " has no picture size";
            if (sized) return "the size is given twice";
            sized = true;
        } else if (!fields[i].quoted && readSeconds(f, e.seconds)) {
            if (!timed) return "a picture has no length";
            if (lengthGiven) return "the length is given twice";
            lengthGiven = true;
        } else if (!fields[i].quoted && readColour(f, colour)) {
            if (e.colour) return "the colour is given twice";
            e.colour = colour;
        } else if (!fields[i].quoted && f == "transparent") {
            if (e.kind != MediaKind::Image) return std::string("a ") + kindName(e.kind) + " cannot be transparent";
            if (e.transparent) return "transparent is given twice";
            e.transparent = true;
        } else {
            return "'" + f + "' is no size (WxH), length (SECONDSs), colour (#RRGGBB) or transparent";
        }
    }
    // Defaults are stored as if they had been written out, so a line that spells out the default
    // size equals one that leaves it away.
    if (!sized) {
        e.width = e.kind == MediaKind::Video ? kDefaultVideoWidth : kDefaultPictureWidth;
        e.height = e.kind == MediaKind::Video ? kDefaultVideoHeight : kDefaultPictureHeight;
    }
    if (!lengthGiven && timed)
        e.seconds = e.kind == MediaKind::Sound   ? kDefaultSoundSeconds
                    : e.kind == MediaKind::Music ? kDefaultMusicSeconds
                                                 : kDefaultVideoSeconds;
    if (picture && (e.width < 1 || e.height < 1 || e.width > 8192 || e.height > 8192))
        return "a size runs from 1x1 to 8192x8192";
    // Video with 4:2:0 colour keeps one colour sample for each 2x2 block of pixels, which fits
    // even sizes.
    if (e.kind == MediaKind::Video && (e.width % 2 || e.height % 2))
        return "a video's width and height are even numbers";
    // The negated form also catches a value that is not a number, for which both comparisons are
    // false.
    if (timed && !(e.seconds > 0 && e.seconds <= kMaxSeconds)) return "a length runs above 0 up to 3600 seconds";

    std::string ext = lowerExtension(e.path);
    if (e.kind == MediaKind::Image && ext != ".png" && ext != ".jpg" && ext != ".jpeg")
        return "'" + e.path + "': pictures are written as .png, .jpg or .jpeg";
    // JPEG has no alpha channel, so transparency needs PNG.
    if (e.transparent && ext != ".png") return "'" + e.path + "': a transparent picture is written as .png";
    if (e.transparent && e.colour) return "a transparent picture has no colour";
    if ((e.kind == MediaKind::Sound || e.kind == MediaKind::Music) && ext != ".ogg" && ext != ".mp3" && ext != ".wav")
        return "'" + e.path + "': sounds are written as .ogg, .mp3 or .wav";
    if (e.kind == MediaKind::Video && ext.empty()) return "'" + e.path + "': a video's extension names its container";
    return e;
}

// Path and line number are left out: the caller has already matched the path, and the line differs
// for any repeat.
bool sameMedia(const MediaEntry& a, const MediaEntry& b) {
    return a.kind == b.kind && a.width == b.width && a.height == b.height && a.seconds == b.seconds &&
           a.colour == b.colour && a.transparent == b.transparent;
}

}  // namespace

const char* kindName(MediaKind kind) {
    switch (kind) {
        case MediaKind::Image: return "image";
        case MediaKind::Sound: return "sound";
        case MediaKind::Music: return "music";
        case MediaKind::Video: return "video";
    }
    return "?";
}

std::variant<std::vector<MediaEntry>, std::string> parseMediaList(std::string_view text, const std::string& file) {
    std::vector<MediaEntry> entries;
    std::map<std::string, std::size_t> seen;  // path -> its entry
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its newline. start then moves past the end of the text and the
        // loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        auto where = [&](const std::string& message) { return file + ":" + std::to_string(number) + ": " + message; };
        std::vector<Field> fields;
        std::string error;
        if (!splitFields(line, fields, error)) return where(error);
        if (fields.empty()) continue;
        auto entry = entryOf(fields);
        if (auto* message = std::get_if<std::string>(&entry)) return where(*message);
        MediaEntry& e = std::get<MediaEntry>(entry);
        // Lists merged from several branches may repeat a line; a repeat that says the same is one entry.
        if (auto it = seen.find(e.path); it != seen.end()) {
            // The first entry stays, with its line number; the repeat is dropped.
            if (sameMedia(entries[it->second], e)) continue;
            return where("'" + e.path + "' is listed twice");
        }
        // The index is taken before push_back, when the size equals the position the entry will
        // get. The path must also be copied into the map before e is moved from.
        seen.emplace(e.path, entries.size());
        e.line = number;
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace placeholders
