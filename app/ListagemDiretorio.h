#pragma once

// The raw directory listing a device sends (ListarDir) read into entries:
// format 0 (two-character names and sizes) or format 1 (sizes, modification
// times and names of any length). Pure functions; any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/wire/Codec.h"

namespace zeda {

struct DirectoryEntry {
    std::string name;
    std::uint32_t size = 0;
    std::optional<std::int64_t> modified;  // seconds since 1970-01-01 00:00, format 1 only
};

struct DirectoryListing {
    int format = -1;                      // -1: too short to tell
    std::vector<DirectoryEntry> entries;  // sorted by name, case-insensitive
};

// Reading stops at the first record that is cut short; a format other than
// 0 and 1 gives no entries.
DirectoryListing ParseDirectoryListing(ByteSpan raw);

// "yyyy-mm-dd hh:nn:ss" of a modification time, as the device counts it
// (no time-zone adjustment).
std::string ModifiedText(std::int64_t seconds);

}  // namespace zeda
