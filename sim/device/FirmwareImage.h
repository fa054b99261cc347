#pragma once

// The simulator's own firmware file format, so that a test can make an image,
// send it by any of the three update paths and see the device come back with
// the version written in it. Layout (little-endian), 64-byte header:
//
//   0  "ZDFW"            magic
//   4  u16 1             layout version
//   6  u16 64            header size
//   8  u32 L             length of the whole image, header included
//  12  u32 CRC-32        (the zlib/IEEE one) of bytes 64 .. L-1
//  16  16 bytes          version text, zero-padded (at most 15 characters)
//  32  16 bytes          model name, zero-padded; empty = any model
//  48  16 bytes          zero
//  64  L-64 bytes        payload
//
// Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "protocol/wire/Codec.h"

namespace zeda::sim {

inline constexpr std::string_view FIRMWARE_MAGIC = "ZDFW";
inline constexpr std::size_t FIRMWARE_HEADER_SIZE = 64;
// Block 0 of the boot loader carries the whole header.
inline constexpr std::size_t FIRMWARE_MIN_SIZE = 128;
inline constexpr std::size_t FIRMWARE_MAX_SIZE = 32u << 20;
inline constexpr std::size_t FIRMWARE_TEXT_FIELD = 16;

struct FirmwareRecipe {
    std::string version;
    std::string model;  // a model name or code; empty = any model
    std::size_t size = 0;
};

// Throws std::invalid_argument for an empty or too long version, an unknown
// model, or a size outside FIRMWARE_MIN_SIZE .. FIRMWARE_MAX_SIZE. The payload
// is pseudo-random, fixed by the version and the size, so no two blocks are
// alike and the same command always makes the same file.
Bytes makeFirmware(const FirmwareRecipe& recipe);

// What a device makes of an image it received.
enum class FirmwareVerdict {
    Valid,       // installed: the application comes back with its version
    NoMagic,     // accepted as data: the version stays
    Corrupt,     // header or CRC wrong
    WrongModel,  // made for another model
    Refused,     // refused by a fault the test armed
};

struct FirmwareCheck {
    FirmwareVerdict verdict = FirmwareVerdict::NoMagic;
    std::string version;
    std::uint32_t declaredLength = 0;  // from the header; 0 without magic
};

// Reads and checks the header only (length range, layout, version, model).
// `model` is the device's model code.
FirmwareCheck checkFirmwareHeader(ByteSpan image, unsigned model);
// The whole check. With `mayLackTail` (the boot-loader path, which never
// receives a last partial block) an image cut to whole 128-byte blocks is
// accepted without its CRC check when the declared length is not a multiple
// of 128; otherwise the length must match exactly.
FirmwareCheck checkFirmware(ByteSpan image, unsigned model, bool mayLackTail = false);

// The firmware paths, and an image that arrived whole by one of them.
enum class UpdatePath { Blocks, Tftp, File };

struct ReceivedFirmware {
    UpdatePath path = UpdatePath::Blocks;
    std::string name;  // the TFTP or device file name; empty for blocks
    Bytes image;
    FirmwareCheck check;
};

std::uint32_t crc32(ByteSpan bytes);
std::string_view verdictName(FirmwareVerdict verdict);
std::string_view pathName(UpdatePath path);

}  // namespace zeda::sim
