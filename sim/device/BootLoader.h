#pragma once

// The block side of a simulated boot loader: firmware arrives in 128-byte
// blocks (code 1 for block 0, code 3 for the block the boot loader named
// last, since the command carries no index) and each is answered with a
// verdict: 2 plus the index wanted next, 4 finished, 6 aborted, 12 refused.
// It learns the image's length from the header in block 0 (FirmwareImage.h);
// an image without that header is taken as data until the boot loader is
// left. The faults of UpdateFaults (refuse, abort, repeat) are applied here.
// Owned by its SimDevice; the fleet's thread only.

#include <cstdint>
#include <optional>

#include "protocol/wire/Codec.h"
#include "sim/device/DeviceProfile.h"
#include "sim/device/FirmwareImage.h"

namespace zeda::sim {

inline constexpr std::size_t BOOT_BLOCK_SIZE = 128;

// Boot-loader answer codes to a block.
inline constexpr std::uint16_t BOOT_ACEITO = 2;
inline constexpr std::uint16_t BOOT_FIM = 4;
inline constexpr std::uint16_t BOOT_ABORTADO = 6;
inline constexpr std::uint16_t BOOT_RECUSADO = 12;

// A block that equals the one accepted last and comes at least this long
// after its answer is the console sending it again because that answer was
// lost (the console waits 3 s before it does); a genuine next block with the
// same bytes follows its answer at once.
inline constexpr std::int64_t BOOT_REENVIO_MS = 1000;
// A copy of the block accepted last that comes within this long of its
// answer is the network's duplicate of it, or the console sending it again
// because a duplicated answer named it once more: it gets the same answer and
// the image is not touched. A genuine next block with the same bytes then
// gets that answer too and is simply sent again; the console's reaction takes
// well under this, so a few repetitions pass the window.
inline constexpr std::int64_t BOOT_DUPLICADO_MS = 5;

class BootLoader {
public:
    struct Answer {
        std::uint16_t code = BOOT_RECUSADO;
        std::optional<std::uint16_t> next;  // with code 2
        bool startApplication = false;      // the image is in; leave once the answer is out
        std::optional<ReceivedFirmware> received;
    };

    // One block command; `first` for code 1. `profile` gives the model, the
    // end behaviour and the faults (one-shot faults are consumed).
    Answer block(bool first, ByteSpan data, std::int64_t nowMs, DeviceProfile& profile);
    // The boot loader is being left: an image without the header that came
    // in counts as received data. Forgets everything.
    std::optional<ReceivedFirmware> leave();

    // Bytes of the image in progress (whole blocks so far).
    std::size_t receivedBytes() const { return m_image.size(); }
    // The index named in the last accepting answer.
    std::uint32_t expected() const { return m_expected; }

private:
    Answer refuse(std::uint16_t code);
    Answer remember(Answer answer, ByteSpan data, std::uint32_t index, std::int64_t nowMs);

    bool m_started = false;
    bool m_finished = false;
    Bytes m_image;
    std::optional<std::uint32_t> m_declaredBlocks;  // from the header; none without magic
    std::uint32_t m_expected = 0;
    std::optional<std::uint32_t> m_lastIndex;
    Bytes m_lastData;
    Answer m_lastAnswer;
    std::int64_t m_lastAnswerMs = 0;
};

}  // namespace zeda::sim
