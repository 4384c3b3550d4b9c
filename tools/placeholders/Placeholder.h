#pragma once
// What a placeholder looks and sounds like: a field in a colour of its own with an outline and the
// file's name and size written small in its top-right corner, or nothing at all for a transparent
// picture; a tone for sounds, a run of notes for music; for videos the picture with a bar that
// fills as the clip plays, over a tone.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/image/Image.h"
#include "placeholders/MediaList.h"
#include "placeholders/NameWriter.h"

namespace placeholders {

// The entry's colour: the one the list gives, else one made from its path.
Rgb fieldColour(const MediaEntry& entry);
// The outline's colour: the field's, darker.
Rgb outlineColour(Rgb field);

// The picture of an image or video entry at its size.
engine::Image placeholderPicture(const MediaEntry& entry, NameWriter* names);

// Sample n of the entry's sound (44.1 kHz), from -1 to 1.
float placeholderSample(const MediaEntry& entry, std::int64_t n);

// Writes the entry's file below the root folder (through a temporary file renamed into place);
// an error message naming the file, or nothing.
std::optional<std::string> writePlaceholder(const MediaEntry& entry, const std::string& root, NameWriter* names);

}  // namespace placeholders
