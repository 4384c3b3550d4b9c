/*
 * Resolves logical sound names to files, plays them and keeps a record of what was started. A play
 * goes from soundPath to the audio engine, and the audio id that comes back is stored in a record,
 * under an id for effects or in BGM for the music. Later stops and volume changes look up the
 * record first and reach the engine through that audio id. The records exist apart from the audio,
 * so one may hold -1 or an id whose audio is gone.
 */
#include "api/media/SoundRegistry.h"

#include <cmath>
#include <limits>

#include "api/Api.h"
#include "engine/media/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "native/JsonText.h"

namespace kova {
namespace {

constexpr const char* kRegistryName = "Sounds";

// The audio id that a number value stands for; none for a number no play could have answered.
std::optional<int> audioIdOf(const vm::Value& v) {
    // Accepts whole numbers from 0 to the int maximum: 3 gives 3, while 2.5, NaN and the -1 of a
    // failed play give none. The range check comes before the cast, which is undefined for a
    // double outside int.
    if (!v.isNumber()) return std::nullopt;
    const double n = v.number();
    if (!std::isfinite(n) || n != std::floor(n) || n < 0 || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
}

// NaN fails both comparisons and ends as 0; 1.7 becomes 1 and -0.2 becomes 0.
float clampedVolume(double v) { return static_cast<float>(v > 1 ? 1 : v >= 0 ? v : 0); }

using Kind = native::JsonScalar::Kind;
// Callers check the length of the list first, since indexing a const JSON array is not
// range-checked.
std::optional<native::JsonScalar> scalarAt(const nlohmann::json& list, std::size_t i, Kind kind) {
    auto s = native::scalarFromJson(list[i]);
    if (!s || s->kind != kind) return std::nullopt;
    return s;
}
std::optional<int> audioIdAt(const nlohmann::json& list, std::size_t i) {
    auto s = scalarAt(list, i, Kind::Number);
    // Unlike audioIdOf this lets negative numbers through, so that a saved record with audio id -1
    // loads again.
    if (!s || s->number != std::floor(s->number) || std::abs(s->number) > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(s->number);
}

}  // namespace

nlohmann::json SoundRecord::toJson() const {
    return {audioId, native::textToJson(file), native::textToJson(id), loop, native::numberToJson(volume)};
}

std::optional<SoundRecord> SoundRecord::fromJson(const nlohmann::json& list) {
    // The length must match exactly, and one element of the wrong kind rejects the whole record.
    if (!list.is_array() || list.size() != 5) return std::nullopt;
    auto audioId = audioIdAt(list, 0);
    auto file = scalarAt(list, 1, Kind::Text), id = scalarAt(list, 2, Kind::Text);
    auto loop = scalarAt(list, 3, Kind::Bool), volume = scalarAt(list, 4, Kind::Number);
    if (!audioId || !file || !id || !loop || !volume) return std::nullopt;
    return SoundRecord{*audioId, file->text, id->text, loop->boolean, volume->number};
}

nlohmann::json BgmRecord::toJson() const {
    // The order differs from an effect's list: here the audio id comes last. fromJson reads by
    // position, so both must change together.
    return {native::textToJson(file), loop, native::numberToJson(volume), audioId};
}

std::optional<BgmRecord> BgmRecord::fromJson(const nlohmann::json& list) {
    if (!list.is_array() || list.size() != 4) return std::nullopt;
    auto file = scalarAt(list, 0, Kind::Text), loop = scalarAt(list, 1, Kind::Bool);
    auto volume = scalarAt(list, 2, Kind::Number);
    auto audioId = audioIdAt(list, 3);
    if (!file || !loop || !volume || !audioId) return std::nullopt;
    return BgmRecord{file->text, loop->boolean, volume->number, *audioId};
}

SoundRegistry::SoundRegistry(Api& api) : api_(api) {
    // Both hooks capture this, which is why the destructor removes them and the class cannot be
    // copied.
    api_.hooks.clearSound = [this] { ClearSound(); };
    api_.hooks.idTakenIn[kRegistryName] = [this](std::string_view id) { return Sounds.contains(id); };
}

SoundRegistry::~SoundRegistry() {
    api_.hooks.clearSound = nullptr;
    api_.hooks.idTakenIn.erase(kRegistryName);
}

std::optional<std::string> SoundRegistry::soundPath(const std::string& file) {
    auto packaged = api_.FILES.lookup("sound/" + file);
    if (!packaged) return std::nullopt;
    if (api_.exists()(*packaged)) return packaged;
    return api_.copyFileFromZips(*packaged);
}

int SoundRegistry::playEffect(const std::string& path, bool loop, double volume) {
    engine::AudioEngine* audio = api_.audio();
    if (!audio) return -1;
    const std::string full = api_.files().fullPathForFilename(path);
    // The first attempt uses the resolved path, or the path as given when the search finds
    // nothing. Only an answer of -1 leads to the second attempt, under the writable folder.
    const int audioId = audio->play(full.empty() ? path : full, loop, static_cast<float>(volume));
    if (audioId != -1) return audioId;
    return audio->play(api_.files().writablePath() + path, loop, static_cast<float>(volume));
}

void SoundRegistry::PlaySound(const std::string& id, const std::string& file, bool loop, double volume) {
    if (file.empty()) return;
    auto path = soundPath(file);
    if (!path) return;
    const int audioId = playEffect(*path, loop, volume);
    // The record is made even when the play answered -1, so the id is registered and can be saved
    // without any audio.
    SoundRecord record{audioId, file, id.empty() ? api_.GetUUID() : id, loop, volume};
    // The record is overwritten in place, so holders of the pointer see the new sound and the id
    // is not registered a second time.
    if (auto old = Sounds.find(record.id)) {
        *old = std::move(record);  // the old sound plays on
        return;
    }
    // Copied because the record, with its id, is moved away on the next line.
    const std::string key = record.id;
    Sounds.set(key, std::make_shared<SoundRecord>(std::move(record)));
    api_.idGenerator().registered(key);
}

std::shared_ptr<SoundRecord> SoundRegistry::find(const vm::Value& id) const {
    if (id.isText()) return Sounds.find(id.text());
    if (id.isNumber()) return Sounds.find(vm::numberText(id.number()));
    return nullptr;
}

void SoundRegistry::unregister(const SoundRecord& record) {
    // The key is copied so that releasing the id does not depend on the record after the registry
    // has dropped it.
    const std::string key = record.id;
    if (Sounds.erase(key, &record)) api_.idGenerator().released(key);
}

void SoundRegistry::StopSound(const vm::Value& id) {
    engine::AudioEngine* audio = api_.audio();
    // The registry goes first: a number whose text form is a registered id stops that effect, not
    // the audio with that number.
    if (auto record = find(id)) {
        if (audio) audio->stop(record->audioId);
        unregister(*record);
        return;
    }
    if (auto audioId = audioIdOf(id); audioId && audio) audio->stop(*audioId);
}

void SoundRegistry::SoundVolume(double volume, const vm::Value& id) {
    std::optional<int> target;
    if (id.isNil()) {
        if (!BGM) return;
        // The music's record keeps the raw value, say 1.5, while the engine gets 1. An effect's
        // record is left as it was.
        BGM->volume = volume;
        target = BGM->audioId;
    } else if (auto record = find(id)) {
        target = record->audioId;
    } else {
        target = audioIdOf(id);
    }
    if (target && api_.audio()) api_.audio()->setVolume(*target, clampedVolume(volume));
}

void SoundRegistry::PlayBGM(const std::string& file, bool loop, double volume) {
    if (file.empty()) return;
    // Stops the old music before the lookup, so a name without a file ends in silence.
    StopBGM();
    auto path = soundPath(file);
    if (!path) return;
    int audioId = -1;
    if (engine::AudioEngine* audio = api_.audio()) {
        const std::string full = api_.files().fullPathForFilename(*path);
        audioId = audio->playMusic(full.empty() ? *path : full, loop, static_cast<float>(volume));
    }
    // Without an audio engine the music is still recorded, with audio id -1.
    BGM = BgmRecord{file, loop, volume, audioId};
}

void SoundRegistry::StopBGM() {
    if (!BGM) return;
    if (engine::AudioEngine* audio = api_.audio()) audio->stop(BGM->audioId);
    BGM.reset();
}

std::optional<double> SoundRegistry::effectVolume(const std::string& id) {
    auto record = Sounds.find(id);
    if (!record) return std::nullopt;
    return audioLevel(record->audioId);
}

std::optional<double> SoundRegistry::musicLevel() const {
    if (!BGM) return std::nullopt;
    return audioLevel(BGM->audioId);
}

std::optional<double> SoundRegistry::audioLevel(int audioId) const {
    engine::AudioEngine* audio = api_.audio();
    // A negative id stands for a failed play, so the engine is not asked about it.
    if (!audio || audioId < 0) return std::nullopt;
    if (auto v = audio->volume(audioId)) return *v;
    return std::nullopt;
}

void SoundRegistry::setAudioVolume(int audioId, double volume) {
    if (engine::AudioEngine* audio = api_.audio()) audio->setVolume(audioId, clampedVolume(volume));
}

void SoundRegistry::stopAudio(int audioId) {
    if (engine::AudioEngine* audio = api_.audio()) audio->stop(audioId);
}

void SoundRegistry::ClearSound() {
    // Going through StopSound both stops the audio and releases the id for each record.
    for (const auto& record : Sounds.values()) StopSound(vm::Value(record->id));
}

}  // namespace kova
