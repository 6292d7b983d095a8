/*
 * Plays named groups of sounds through SDL_mixer, or keeps only the bookkeeping when there is no
 * audio device. Play finds the group, chooses a variation, loads its file once and starts it on a
 * free channel. Three arrays indexed by channel remember what was started there, so stopping,
 * muting and volume changes can reach running sounds. The device_ flag decides between the two
 * modes and is set only at the end of a successful start.
 */
#include "desktop/mixer_sound_player.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/log.h"

namespace desktop {

namespace {
constexpr const char* kTag = "Sound";
constexpr int kChannels = 32;
constexpr const char* kManifest = "sounds/sounds.json";
}  // namespace

bool ParseSoundManifest(const std::string& text, std::map<std::string, SoundGroup>& groups, std::string& error) {
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
  // catches along with a wrong layout.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("groups") || !json["groups"].is_object()) {
    error = "not a sound manifest (it needs a \"groups\" object)";
    return false;
  }
  for (auto& [name, entry] : json["groups"].items()) {
    if (!entry.is_object() || !entry.contains("variations") || !entry["variations"].is_object()) {
      error = "group \"" + name + "\" has no \"variations\" object";
      return false;
    }
    SoundGroup group;
    // A group without these entries plays at full volume and once.
    group.volume = entry.value("volume", 1.0f);
    group.loop = entry.value("loop", false);
    for (auto& [variation, file] : entry["variations"].items()) {
      if (!file.is_string()) {
        error = "variation \"" + name + "/" + variation + "\" names no file";
        return false;
      }
      group.variations.emplace_back(variation, file.get<std::string>());
    }
    // Groups are stored as they are read, so an error further on leaves the earlier ones usable.
    groups[name] = std::move(group);
  }
  return true;
}

std::string MixerSoundPlayer::Resolve(const std::string& relative) const {
  // Folders are tried in order and the first match wins. The error_code form makes an unreadable
  // path count as missing instead of throwing.
  for (const std::string& folder : folders_) {
    std::error_code ec;
    std::string candidate = folder + "/" + relative;
    if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
  }
  return "";
}

// The manifest is read even when no device is wanted, because silent play still needs to know the
// groups and which of them loop.
MixerSoundPlayer::MixerSoundPlayer(std::vector<std::string> contentFolders, bool openDevice)
    : folders_(std::move(contentFolders)) {
  if (std::string manifest = Resolve(kManifest); !manifest.empty()) {
    std::ifstream in(manifest);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!ParseSoundManifest(text.str(), groups_, error)) engine::LogError(kTag, manifest + ": " + error);
  } else {
    engine::LogWarning(kTag, std::string("no ") + kManifest + " in the content folders: every sound is silent");
  }
  if (!openDevice) {
    engine::LogInfo(kTag, "no audio device asked for: sounds are silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::LogInfo(kTag, std::string("no audio device (") + SDL_GetError() + "): sounds are silent");
    return;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    engine::LogInfo(kTag, std::string("no audio device (") + Mix_GetError() + "): sounds are silent");
    // Undoes the two steps above in reverse; device_ is still false, so the destructor will not
    // repeat this.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  // Sized to the channels just allocated; code that indexes these arrays must first have seen
  // device_ set.
  channelGroup_.assign(kChannels, "");
  channelVolume_.assign(kChannels, 0);
  channelIsMusic_.assign(kChannels, false);
  device_ = true;
}

MixerSoundPlayer::~MixerSoundPlayer() {
  if (!device_) return;
  // Channels play straight from the chunks' memory, so they are halted before the chunks are
  // freed.
  Mix_HaltChannel(-1);
  for (auto& [file, chunk] : chunks_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSoundPlayer::Warn(const std::string& message) {
  // insert reports true only for a new message, so each is logged once. logging_ is tested first,
  // so a message held back while it is off can still appear later.
  if (logging_ && warned_.insert(message).second) engine::LogWarning(kTag, message);
}

const std::pair<std::string, std::string>* MixerSoundPlayer::ChooseVariation(const SoundGroup& group,
                                                                               const std::string& groupName,
                                                                               const std::string& variation) {
  // Also keeps size() - 1 below from wrapping around on an empty list.
  if (group.variations.empty()) return nullptr;
  if (variation.empty()) {
    // Both ends are included: three variations draw 0, 1 or 2. The returned pointer leads into
    // groups_, which is filled only in the constructor.
    std::uniform_int_distribution<size_t> pick(0, group.variations.size() - 1);
    return &group.variations[pick(random_)];
  }
  for (const auto& entry : group.variations)
    if (entry.first == variation) return &entry;
  Warn("no variation \"" + variation + "\" in the sound group \"" + groupName + "\"");
  return nullptr;
}

Mix_Chunk* MixerSoundPlayer::Load(const std::string& file) {
  if (auto it = chunks_.find(file); it != chunks_.end()) return it->second;
  std::string path = Resolve("Sounds/" + file);
  Mix_Chunk* chunk = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
  if (!chunk) Warn("cannot read the sound Sounds/" + file + (path.empty() ? " (no such file)" : ": " + std::string(Mix_GetError())));
  // A failed load is stored as null too, so a missing file is not searched for again on each play.
  chunks_[file] = chunk;
  return chunk;
}

void MixerSoundPlayer::Play(const std::string& groupName, const std::string& variation, float volume) {
  auto it = groups_.find(groupName);
  if (it == groups_.end()) {
    Warn("no sound group \"" + groupName + "\"");
    return;
  }
  const SoundGroup& group = it->second;
  const auto* chosen = ChooseVariation(group, groupName, variation);
  if (!chosen) return;
  const std::string* file = &chosen->second;
  if (engine::DebugLogging()) {
    played_.push_back(groupName + "/" + chosen->first);
    engine::LogDebug(kTag, "plays " + played_.back());
  }
  if (!device_) {
    // Without a device a one-time sound is over at once, but a loop counts as playing until Stop.
    if (group.loop) silentLoops_.insert(groupName);
    return;
  }
  Mix_Chunk* chunk = Load(*file);
  if (!chunk) return;
  // The first -1 asks for any free channel; the last argument counts repeats, with -1 for endless
  // and 0 for playing once.
  int channel = Mix_PlayChannel(-1, chunk, group.loop ? -1 : 0);
  if (channel < 0 || channel >= kChannels) return;  // every channel busy: drop the sound
  channelGroup_[channel] = groupName;
  // Stored without the player's own volume settings, so LevelChannel can apply new ones to a
  // running sound.
  channelVolume_[channel] = std::clamp(group.volume * volume, 0.0f, 1.0f);
  channelIsMusic_[channel] = group.loop;
  LevelChannel(channel);
}

// A group at 0.8 played at 0.5 stores 0.4; with effects at 0.5 the level is 0.2, and 0.2 * 128 is
// cut to 25. Muting sends 0 but keeps the stored volume, so unmuting brings the old level back.
void MixerSoundPlayer::LevelChannel(int channel) {
  float level = channelVolume_[channel] * (channelIsMusic_[channel] ? MusicVolume() : EffectsVolume());
  Mix_Volume(channel, muted_ ? 0 : static_cast<int>(std::clamp(level, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerSoundPlayer::Stop(const std::string& group) {
  silentLoops_.erase(group);
  if (!device_) return;
  // A channel keeps its group name after the sound ends, so Mix_Playing tells a running sound from
  // a finished one.
  for (int channel = 0; channel < kChannels; ++channel)
    if (channelGroup_[channel] == group && Mix_Playing(channel)) Mix_HaltChannel(channel);
}

bool MixerSoundPlayer::IsPlaying(const std::string& group) const {
  // Only loops can answer true here, as Play records nothing else without a device.
  if (!device_) return silentLoops_.count(group) > 0;
  for (int channel = 0; channel < kChannels; ++channel)
    if (channelGroup_[channel] == group && Mix_Playing(channel)) return true;
  return false;
}

void MixerSoundPlayer::SetMuted(bool muted) {
  // Kept even without a device; with one, every channel is levelled again so running sounds follow
  // at once.
  muted_ = muted;
  if (!device_) return;
  for (int channel = 0; channel < kChannels; ++channel) LevelChannel(channel);
}

void MixerSoundPlayer::SetVolumes(float music, float effects) {
  // The base class takes the new values first, because LevelChannel asks for them through
  // MusicVolume and EffectsVolume.
  platform::SoundPlayer::SetVolumes(music, effects);
  if (!device_) return;
  for (int channel = 0; channel < kChannels; ++channel) LevelChannel(channel);
}

}  // namespace desktop
