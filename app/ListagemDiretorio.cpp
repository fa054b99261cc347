/*
 * Decodes a device's binary directory listing into entries sorted by name. ParseDirectoryListing
 * picks the format from the header and passes the buffer to the matching reader, which walks the
 * records and stops before one that would run past the end. The integer helpers do no bounds
 * checks, so the readers must test a record's extent before using them.
 */
#include "app/ListagemDiretorio.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "support/Format.h"

namespace zeda {
namespace {

constexpr std::uint16_t EXTENDED_HEADER = 0xFFFF;
constexpr std::size_t FORMAT0_START = 8;
constexpr std::size_t FORMAT0_RECORD = 8;
constexpr std::size_t FORMAT1_START = 16;
constexpr std::size_t FORMAT1_FIXED = 16;

std::uint16_t u16(ByteSpan b, std::size_t at)
{
    // Low byte first: bytes 34 12 give 0x1234. The wider readers build on this order.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32(ByteSpan b, std::size_t at)
{
    return static_cast<std::uint32_t>(u16(b, at)) | (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

std::int64_t i64(ByteSpan b, std::size_t at)
{
    const std::uint64_t v = static_cast<std::uint64_t>(u32(b, at)) | (static_cast<std::uint64_t>(u32(b, at + 4)) << 32);
    return static_cast<std::int64_t>(v);
}

std::string chars(ByteSpan b, std::size_t at, std::size_t n)
{
    return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

std::string folded(const std::string& s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

void readFormat0(ByteSpan raw, std::vector<DirectoryEntry>& out)
{
    // The size is in bytes 0 to 3 of a record and the name in bytes 5 and 6; bytes 4 and 7 are
    // skipped.
    for (std::size_t at = FORMAT0_START; at + FORMAT0_RECORD <= raw.size(); at += FORMAT0_RECORD)
        out.push_back({chars(raw, at + 5, 2), u32(raw, at), std::nullopt});
}

void readFormat1(ByteSpan raw, std::vector<DirectoryEntry>& out)
{
    std::size_t at = FORMAT1_START;
    while (at + FORMAT1_FIXED <= raw.size()) {
        const std::size_t length = raw[at + 13];
        // The fixed part already holds the first two name characters, at offset 14. A name of 5
        // has 3 more after it, making the record 19 bytes; a name of 0 or 1 still takes 16.
        const std::size_t rest = length > 2 ? length - 2 : 0;
        // A name cut short by the end of the listing is no entry either.
        if (at + FORMAT1_FIXED + rest > raw.size()) break;
        DirectoryEntry e;
        e.size = u32(raw, at);
        e.modified = i64(raw, at + 4);
        e.name = chars(raw, at + 14, std::min<std::size_t>(length, 2)) + chars(raw, at + FORMAT1_FIXED, rest);
        out.push_back(std::move(e));
        at += FORMAT1_FIXED + rest;
    }
}

}  // namespace

DirectoryListing ParseDirectoryListing(ByteSpan raw)
{
    DirectoryListing listing;
    if (raw.size() < 2) return listing;
    listing.format = u16(raw, 0);
    // After this marker the format is in the next word; with fewer than 4 bytes it stays unknown.
    if (listing.format == EXTENDED_HEADER) listing.format = raw.size() >= 4 ? u16(raw, 2) : -1;
    if (listing.format == 0) readFormat0(raw, listing.entries);
    if (listing.format == 1) readFormat1(raw, listing.entries);
    // Stable, so names that differ only in case keep the device's order.
    std::stable_sort(listing.entries.begin(), listing.entries.end(),
                     [](const DirectoryEntry& a, const DirectoryEntry& b) { return folded(a.name) < folded(b.name); });
    return listing;
}

std::string ModifiedText(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    // gmtime_r fails when the year doesn't fit in an int; the bare number of seconds is shown
    // then.
    if (!gmtime_r(&t, &tm)) return std::to_string(seconds);
    return Format("%.4d-%.2d-%.2d %.2d:%.2d:%.2d",
                  {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

}  // namespace zeda
