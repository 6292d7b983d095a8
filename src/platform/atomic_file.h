// Files in the data folder that must survive a crash or power loss mid-write: the new content
// goes to a temporary file that is flushed to the disk, renamed over the old one, and the folder
// is flushed too, so a reader finds either the whole old file or the whole new one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Replaces `path` with `contents` (file mode `mode`, owner-only by default); false and `error`
// when any step fails, leaving the old file in place.
bool WriteFileAtomically(const std::string& path, std::string_view contents, std::string* error,
                         unsigned mode = 0600);

// The whole file, or nothing when it cannot be read (`error` then says why; a missing file
// leaves `error` empty).
std::optional<std::string> ReadWholeFile(const std::string& path, std::string* error = nullptr);

// Creates the folder (and its parents) with owner-only access when missing.
bool EnsureFolder(const std::string& folder, std::string* error);

}  // namespace platform
