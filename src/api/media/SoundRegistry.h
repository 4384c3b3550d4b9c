#pragma once
// Sound effects by id and the one background music, played by logical name through the file
// manifest ("sound/" + name) on the platform's audio engine. One per Api: it becomes the Api's
// ClearSound, and its ids count as taken for generated ids, until it is destroyed. Without an audio
// engine every play answers -1. Main thread only.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "api/IdMap.h"
#include "vm/values/Value.h"

namespace kova {

class Api;

// Saves keep both as JSON lists in field order.
struct SoundRecord {
    int audioId = -1;  // -1 when both attempts failed
    std::string file;  // the logical name
    std::string id;    // the registry key
    bool loop = false;
    double volume = 1;  // as given to the play; later changes do not update it

    nlohmann::json toJson() const;
    static std::optional<SoundRecord> fromJson(const nlohmann::json& list);
};

struct BgmRecord {
    std::string file;
    bool loop = false;
    double volume = 1;  // follows SoundVolume, unclamped
    int audioId = -1;

    nlohmann::json toJson() const;
    static std::optional<BgmRecord> fromJson(const nlohmann::json& list);
};

class SoundRegistry {
public:
    explicit SoundRegistry(Api& api);
    ~SoundRegistry();
    SoundRegistry(const SoundRegistry&) = delete;
    SoundRegistry& operator=(const SoundRegistry&) = delete;

    // Plays the effect and registers it under the id (a generated one when empty). A sound already
    // under the id plays on, no longer registered. A name with no file to play registers nothing.
    void PlaySound(const std::string& id, const std::string& file, bool loop, double volume);
    // Stops the sound registered under the id. Otherwise a number is taken as an audio id (how
    // music fades stop the music); a text that is not registered does nothing.
    void StopSound(const vm::Value& id);
    // With an id, as StopSound picks its target; without one (or with no value), the music, whose
    // record takes the volume as given. The audio gets it clamped to 0..1.
    void SoundVolume(double volume, const vm::Value& id = {});
    // Stops the music and plays the file in its place; an empty name changes nothing, a name with
    // no file to play leaves no music.
    void PlayBGM(const std::string& file, bool loop, double volume);
    void StopBGM();
    // Stops every registered effect; the music plays on.
    void ClearSound();

    // The volume the audio of the effect registered under the id plays at now (0 to 1); none when
    // no effect is registered there or its audio is gone.
    std::optional<double> effectVolume(const std::string& id);
    // The volume the music's audio plays at now; none without music or once its audio is gone.
    std::optional<double> musicLevel() const;
    // The volume one play plays at now, by its audio id; none once it is gone.
    std::optional<double> audioLevel(int audioId) const;
    // The audio of one play by its audio id alone, whatever the registry holds under any id (how a
    // music fade-out reaches the music it took off the record).
    void setAudioVolume(int audioId, double volume);
    void stopAudio(int audioId);

    // The packaged file a logical sound name plays from: the manifest's, when it exists on disk,
    // else the archives' temporary copy of it (Api::copyFileFromZips).
    std::optional<std::string> soundPath(const std::string& file);

    IdMap<SoundRecord> Sounds;
    std::optional<BgmRecord> BGM;

private:
    int playEffect(const std::string& path, bool loop, double volume);
    // The registered record for a text id or a number's text form.
    std::shared_ptr<SoundRecord> find(const vm::Value& id) const;
    void unregister(const SoundRecord& record);

    Api& api_;
};

}  // namespace kova
