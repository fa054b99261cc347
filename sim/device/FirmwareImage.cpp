/*
 * Makes firmware images for tests and judges the ones a device received, with one set of header
 * offsets for both, so moving an offset changes writer and reader together. makeFirmware fills the
 * header and the payload, then stores the payload's CRC. checkFirmware first runs
 * checkFirmwareHeader and goes on to the length and the CRC only if the header passes. Nothing is
 * kept between calls but the CRC table.
 */
#include "sim/device/FirmwareImage.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "sim/device/DeviceProfile.h"

namespace zeda::sim {

namespace {

constexpr std::uint16_t LAYOUT_VERSION = 1;
constexpr std::size_t OFFSET_LAYOUT = 4;
constexpr std::size_t OFFSET_HEADER_SIZE = 6;
constexpr std::size_t OFFSET_LENGTH = 8;
constexpr std::size_t OFFSET_CRC = 12;
constexpr std::size_t OFFSET_VERSION = 16;
constexpr std::size_t OFFSET_MODEL = 32;
constexpr std::size_t BLOCK = 128;

// One entry per byte value, each the result of eight shift steps with the reflected polynomial.
// For 128, seven shifts bring the bit down to 1 and the eighth step gives 0xEDB88320.
std::array<std::uint32_t, 256> makeCrcTable()
{
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < t.size(); ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

// Ends at the first zero byte, or after 16 bytes when the field has none. The caller must already
// know that the whole field lies inside the image.
std::string textField(ByteSpan image, std::size_t offset)
{
    const auto begin = image.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = begin + FIRMWARE_TEXT_FIELD;
    return std::string(begin, std::find(begin, end, std::uint8_t{0}));
}

// A space fails too. An empty text passes, so callers test for emptiness themselves.
bool printable(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c > 0x20 && c < 0x7F; });
}

}  // namespace

// Starts from all ones and inverts the result, so no bytes at all give 0.
std::uint32_t crc32(ByteSpan bytes)
{
    static const std::array<std::uint32_t, 256> table = makeCrcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

Bytes makeFirmware(const FirmwareRecipe& recipe)
{
    // A length of 16 is refused as well, which leaves at least one zero byte after the text.
    if (recipe.version.empty() || recipe.version.size() >= FIRMWARE_TEXT_FIELD || !printable(recipe.version)) {
        throw std::invalid_argument("version: 1 to 15 printable characters");
    }
    std::string model;
    if (!recipe.model.empty()) {
        const unsigned code = modelFromText(recipe.model);
        if (code == 0) throw std::invalid_argument("unknown model " + recipe.model);
        // The recipe may hold a code; the header gets the name that belongs to it.
        model = std::string(modelName(code));
    }
    if (recipe.size < FIRMWARE_MIN_SIZE || recipe.size > FIRMWARE_MAX_SIZE) {
        throw std::invalid_argument("size: " + std::to_string(FIRMWARE_MIN_SIZE) + " to " +
                                    std::to_string(FIRMWARE_MAX_SIZE) + " bytes");
    }
    // The zero fill also supplies the padding of both text fields and the 16 unused bytes before
    // the payload.
    Bytes image(recipe.size, 0);
    std::copy(FIRMWARE_MAGIC.begin(), FIRMWARE_MAGIC.end(), image.begin());
    GravarU16LE(image.data() + OFFSET_LAYOUT, LAYOUT_VERSION);
    GravarU16LE(image.data() + OFFSET_HEADER_SIZE, static_cast<std::uint16_t>(FIRMWARE_HEADER_SIZE));
    GravarU32LE(image.data() + OFFSET_LENGTH, static_cast<std::uint32_t>(recipe.size));
    std::copy(recipe.version.begin(), recipe.version.end(), image.begin() + OFFSET_VERSION);
    std::copy(model.begin(), model.end(), image.begin() + OFFSET_MODEL);

    // xorshift64 seeded from the version and the size (FNV-1a).
    std::uint64_t state = 0xCBF29CE484222325ull ^ recipe.size;
    for (char c : recipe.version)
        state = (state ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    for (std::size_t i = FIRMWARE_HEADER_SIZE; i < image.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        image[i] = static_cast<std::uint8_t>(state >> 24);
    }
    const ByteSpan payload(image.data() + FIRMWARE_HEADER_SIZE, image.size() - FIRMWARE_HEADER_SIZE);
    // The sum covers the payload alone, so it has to wait until the last payload byte is written.
    GravarU32LE(image.data() + OFFSET_CRC, crc32(payload));
    return image;
}

FirmwareCheck checkFirmwareHeader(ByteSpan image, unsigned model)
{
    FirmwareCheck check;
    // The size test comes first because every read at a fixed offset below relies on a whole
    // header. A shorter image keeps the default verdict, NoMagic.
    if (image.size() < FIRMWARE_HEADER_SIZE ||
        !std::equal(FIRMWARE_MAGIC.begin(), FIRMWARE_MAGIC.end(), image.begin())) {
        return check;
    }
    check.declaredLength = LerU32LE(image.data() + OFFSET_LENGTH);
    check.version = textField(image, OFFSET_VERSION);
    const std::string modelText = textField(image, OFFSET_MODEL);
    // The magic matched, so each plain return from here on means a bad header. Version and
    // declared length are already filled in for the caller to report.
    check.verdict = FirmwareVerdict::Corrupt;
    if (LerU16LE(image.data() + OFFSET_LAYOUT) != LAYOUT_VERSION) return check;
    if (LerU16LE(image.data() + OFFSET_HEADER_SIZE) != FIRMWARE_HEADER_SIZE) return check;
    if (check.declaredLength < FIRMWARE_MIN_SIZE || check.declaredLength > FIRMWARE_MAX_SIZE) return check;
    if (check.version.empty() || !printable(check.version)) return check;
    // Both sides are compared as model codes, and an empty field fits any device.
    if (!modelText.empty() && modelFromText(modelText) != model) {
        check.verdict = FirmwareVerdict::WrongModel;
        return check;
    }
    check.verdict = FirmwareVerdict::Valid;
    return check;
}

FirmwareCheck checkFirmware(ByteSpan image, unsigned model, bool mayLackTail)
{
    FirmwareCheck check = checkFirmwareHeader(image, model);
    if (check.verdict != FirmwareVerdict::Valid) return check;
    const std::size_t length = check.declaredLength;
    // With a declared length of 300, an image of 300 / 128 * 128 = 256 bytes passes here. A
    // declared 256 has no partial block, so it goes on to the full check.
    const bool cutToBlocks = mayLackTail && length % BLOCK != 0 && image.size() == length / BLOCK * BLOCK;
    if (cutToBlocks) return check;  // the tail never came, so the CRC cannot be checked
    // The length is compared first, so the CRC runs only over an image of the declared size.
    if (image.size() != length || crc32(image.subspan(FIRMWARE_HEADER_SIZE)) != LerU32LE(image.data() + OFFSET_CRC)) {
        check.verdict = FirmwareVerdict::Corrupt;
    }
    return check;
}

std::string_view verdictName(FirmwareVerdict verdict)
{
    switch (verdict) {
    case FirmwareVerdict::Valid:
        return "installed";
    case FirmwareVerdict::NoMagic:
        return "data";
    case FirmwareVerdict::Corrupt:
        return "corrupt";
    case FirmwareVerdict::WrongModel:
        return "wrongmodel";
    case FirmwareVerdict::Refused:
        return "refused";
    }
    return "?";
}

std::string_view pathName(UpdatePath path)
{
    switch (path) {
    case UpdatePath::Blocks:
        return "blocks";
    case UpdatePath::Tftp:
        return "tftp";
    case UpdatePath::File:
        return "file";
    }
    return "?";
}

}  // namespace zeda::sim
