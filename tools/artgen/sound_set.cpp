/*
 * Checks a manifest and a recipe file against each other, renders the listed sounds in parallel
 * and leaves them as Ogg files beside a copy of the manifest. BuildSoundSet drives it: PlanJobs
 * makes one SoundJob per variation, RunJob fills that job's samples or its error, and the results
 * are then gone through in job order. Jobs point into the parsed recipes, so that JSON must stay
 * alive and unchanged until rendering is done.
 */
#include "tools/artgen/sound_set.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/artgen/file_io.h"
#include "tools/artgen/ogg_vorbis.h"
#include "tools/artgen/parallel.h"
#include "tools/artgen/sound_review.h"
#include "tools/artgen/sound_score.h"
#include "tools/artgen/sound_synth.h"

namespace artgen {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr float kOggQuality = 0.35f;

// RunJob seeds a sound's noise with this hash of its name, so the noise stays the same when other
// sounds are added and changes when the sound is renamed. The multiplication is meant to wrap at
// 64 bits.
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// RunJob writes only to the job it is given, so the workers need no lock. An empty `error` means
// success, and `samples` then holds the decoded audio.
struct SoundJob {
  std::string name;  // "Group/variation"
  fs::path file;     // relative to the Sounds folder
  bool loop = false;
  const json* recipe = nullptr;
  std::vector<float> samples;
  std::string error;
};

// Compares whole path components with "..", so "ui/a..b.ogg" passes while "../a.ogg" and "/a.ogg"
// are refused. The extension must be lower case.
bool IsSafeSoundFile(const std::string& file) {
  fs::path p(file);
  if (file.empty() || p.is_absolute() || p.extension() != ".ogg") return false;
  return std::none_of(p.begin(), p.end(), [](const fs::path& part) { return part == ".."; });
}

// Pairs every variation of the manifest with its recipe; an error when either side names a
// sound the other lacks, or a file path is unsafe.
std::optional<std::vector<SoundJob>> PlanJobs(const json& manifest, const json& recipes, std::string& error) {
  if (!manifest.contains("groups") || !manifest["groups"].is_object() || !recipes.contains("sounds") ||
      !recipes["sounds"].is_object()) {
    error = "the manifest needs \"groups\" and the recipes \"sounds\"";
    return std::nullopt;
  }
  std::vector<SoundJob> jobs;
  std::set<std::string> named;
  for (const auto& [group, entry] : manifest["groups"].items()) {
    bool loop = entry.value("loop", false);
    // Held in a variable because value() returns a temporary and items() only refers to the object
    // it walks. A group without variations adds no jobs.
    const json variations = entry.value("variations", json::object());
    for (const auto& [variation, file] : variations.items()) {
      SoundJob job;
      job.name = group + "/" + variation;
      job.file = file.is_string() ? file.get<std::string>() : "";
      job.loop = loop;
      if (!IsSafeSoundFile(job.file.string())) {
        error = "sound " + job.name + ": file must be a relative .ogg path";
        return std::nullopt;
      }
      auto recipe = recipes["sounds"].find(job.name);
      if (recipe == recipes["sounds"].end()) {
        error = "sound " + job.name + " has no recipe";
        return std::nullopt;
      }
      // A recipe counts as a loop when it has the key "loop", whatever the key's value.
      if (recipe->contains("loop") != loop) {
        error = "sound " + job.name + ": the manifest and the recipe disagree on looping";
        return std::nullopt;
      }
      job.recipe = &*recipe;
      named.insert(job.name);
      jobs.push_back(std::move(job));
    }
  }
  for (const auto& [name, recipe] : recipes["sounds"].items()) {
    if (!named.count(name)) {
      error = "recipe " + name + " is not in the manifest";
      return std::nullopt;
    }
  }
  return jobs;
}

// Renders, encodes and writes one sound; a loop is decoded again to check its length and seam.
void RunJob(SoundJob& job, const fs::path& out) {
  auto sound = RenderSound(*job.recipe, Fnv1a(job.name), job.error);
  if (!sound) return;
  std::vector<unsigned char> ogg = EncodeOggVorbis(sound->samples, synth::kSampleRate, kOggQuality);
  if (ogg.empty() || !WriteFileBytes(out / job.file, ogg)) {
    job.error = "cannot encode or write " + (out / job.file).string();
    return;
  }
  // One-shots are decoded too, so the review shows what the encoded file yields and not the
  // rendered samples.
  auto decoded = DecodeOggVorbis(ogg, job.error);
  if (!decoded) return;
  if (job.loop) {
    // The length must match exactly. With a typical step of 0.02 the seam may step by up to 0.04;
    // for quiet loops the floor of 0.01 applies.
    LoopSeam seam = MeasureLoopSeam(decoded->samples);
    if (decoded->samples.size() != sound->samples.size() || !seam.Smooth()) {
      char why[160];
      std::snprintf(why, sizeof why, "loop does not join: %zu of %zu samples, seam step %.4f, typical %.4f",
                    decoded->samples.size(), sound->samples.size(), seam.seamStep, seam.typicalStep);
      job.error = why;
      return;
    }
  }
  job.samples = std::move(decoded->samples);
}

// Removes the sound files that the manifest copy of an earlier run lists and this run did not
// write, so that a dropped variation does not linger in the build.
void RemoveStaleSounds(const fs::path& oldManifest, const std::vector<SoundJob>& jobs) {
  std::string ignored;
  json old;
  if (!ReadJsonFile(oldManifest, old, ignored) || !old.contains("groups") || !old["groups"].is_object()) return;
  std::set<fs::path> written;
  for (const SoundJob& job : jobs) written.insert(job.file);
  for (const auto& [group, entry] : old["groups"].items()) {
    const json variations = entry.is_object() ? entry.value("variations", json::object()) : json::object();
    for (const auto& [variation, file] : variations.items()) {
      // Old entries pass the same path test before anything is deleted, because the path is joined
      // to the output folder.
      if (!file.is_string() || !IsSafeSoundFile(file.get<std::string>()) || written.count(file.get<std::string>()))
        continue;
      std::error_code failed;
      fs::remove(oldManifest.parent_path() / file.get<std::string>(), failed);
    }
  }
}

}  // namespace

LoopSeam MeasureLoopSeam(const std::vector<float>& samples) {
  LoopSeam seam;
  if (samples.size() < 2) return seam;
  std::vector<float> steps(samples.size() - 1);
  for (size_t i = 1; i < samples.size(); ++i) steps[i - 1] = std::abs(samples[i] - samples[i - 1]);
  // One second of sound has 44100 steps, which gives rank 44055 and leaves the 44 largest steps
  // above it, so a few sharp transients do not raise the limit. The rank stays below the size, and
  // nth_element places just that one value without a full sort.
  size_t rank = steps.size() * 999 / 1000;
  std::nth_element(steps.begin(), steps.begin() + rank, steps.end());
  seam.typicalStep = steps[rank];
  seam.seamStep = std::abs(samples.front() - samples.back());
  return seam;
}

bool BuildSoundSet(const SoundSetPaths& paths, std::string& error) {
  auto started = std::chrono::steady_clock::now();
  json manifest, recipes;
  if (!ReadJsonFile(paths.manifest, manifest, error) || !ReadJsonFile(paths.recipes, recipes, error)) return false;
  auto jobs = PlanJobs(manifest, recipes, error);
  if (!jobs) return false;

  // Loops are the longest jobs: start them first so that they do not finish last, alone.
  std::vector<size_t> order(jobs->size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Only the indexes are reordered; the jobs keep their places, so the error reported below is the
  // first in job order and not the first to happen.
  std::stable_partition(order.begin(), order.end(), [&](size_t i) { return (*jobs)[i].loop; });
  ForEachParallel(order.size(), [&](size_t i) { RunJob((*jobs)[order[i]], paths.out); });

  std::vector<ReviewedSound> review;
  for (const SoundJob& job : *jobs) {
    if (!job.error.empty()) {
      error = "sound " + job.name + ": " + job.error;
      return false;
    }
    review.push_back({job.name, &job.samples, job.loop});
  }
  // Must come before the copy, which overwrites the list of files that the earlier run wrote.
  RemoveStaleSounds(paths.out / "sounds.json", *jobs);
  std::error_code copyError;
  fs::copy_file(paths.manifest, paths.out / "sounds.json", fs::copy_options::overwrite_existing, copyError);
  if (copyError) {
    error = "cannot copy the manifest: " + copyError.message();
    return false;
  }
  if (!paths.review.empty() && !WriteSoundReview(review, synth::kSampleRate, paths.review, error)) return false;
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("[artgen] %zu sounds written to %s in %.2f s\n", jobs->size(), paths.out.c_str(), seconds);
  return true;
}

}  // namespace artgen
