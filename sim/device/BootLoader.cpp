/*
 * Assembles a firmware image from blocks that carry no index, so each block's place comes from
 * m_expected, the index named in the last accepting answer. block() first sorts out repeats, then
 * applies the profile's faults, stores the data, checks the header on block 0 and checks the whole
 * image once its declared length is in. Accepted blocks pass through remember(), which keeps what
 * is needed to recognise a repeat; refuse() wipes the state, after which only a first block is
 * taken.
 */
#include "sim/device/BootLoader.h"

#include <algorithm>
#include <utility>

namespace zeda::sim {

namespace {

constexpr std::uint32_t MAX_BLOCK_INDEX = 0xFFFF;  // the next index travels as a u16

}  // namespace

BootLoader::Answer BootLoader::refuse(std::uint16_t code)
{
    // A refused or aborted image is over; the console starts again from block 0.
    *this = BootLoader{};
    Answer a;
    a.code = code;
    return a;
}

BootLoader::Answer BootLoader::remember(Answer answer, ByteSpan data, std::uint32_t index, std::int64_t nowMs)
{
    m_lastIndex = index;
    m_lastData.assign(data.begin(), data.end());
    // Kept without the image and the start flag, so replaying this answer neither records the
    // firmware twice nor triggers another start.
    m_lastAnswer = Answer{answer.code, answer.next, false, std::nullopt};
    m_lastAnswerMs = nowMs;
    if (answer.next) m_expected = *answer.next;
    return answer;
}

BootLoader::Answer BootLoader::block(bool first, ByteSpan data, std::int64_t nowMs, DeviceProfile& profile)
{
    std::uint32_t index = 0;
    if (first) {
        *this = BootLoader{};
        m_started = true;
    } else {
        if (!m_started) return refuse(BOOT_RECUSADO);
        // The last block again after "finished": that answer was lost, say it again.
        if (m_finished) return Answer{BOOT_FIM, std::nullopt, false, std::nullopt};
        // If the last answer named the same index again, an identical block is what was asked for
        // and must not count as a repeat.
        if (m_lastIndex && m_expected != *m_lastIndex &&
            std::equal(data.begin(), data.end(), m_lastData.begin(), m_lastData.end())) {
            const std::int64_t since = nowMs - m_lastAnswerMs;
            if (since >= BOOT_REENVIO_MS) {
                // Restarts the time windows, so a network copy of this resend is recognised too.
                // The short window below leaves the time alone, so that it can run out.
                m_lastAnswerMs = nowMs;
                return m_lastAnswer;
            }
            if (since < BOOT_DUPLICADO_MS) return m_lastAnswer;
        }
        index = m_expected;
    }

    UpdateFaults& faults = profile.updateFaults;
    if (faults.refuseBlock == index) {
        faults.refuseBlock.reset();
        return refuse(BOOT_RECUSADO);
    }
    if (faults.abortBlock == index) {
        faults.abortBlock.reset();
        return refuse(BOOT_ABORTADO);
    }

    // Index 2 gives end 384, so the block fills bytes 256 to 383; `data` may therefore hold at
    // most 128 bytes. A block asked for again overwrites its earlier copy.
    const std::size_t end = (static_cast<std::size_t>(index) + 1) * BOOT_BLOCK_SIZE;
    if (m_image.size() < end) m_image.resize(end);
    std::copy(data.begin(), data.end(), m_image.begin() + static_cast<std::ptrdiff_t>(end - BOOT_BLOCK_SIZE));

    if (index == 0) {
        const FirmwareCheck header = checkFirmwareHeader(m_image, profile.model);
        if (header.verdict == FirmwareVerdict::Corrupt || header.verdict == FirmwareVerdict::WrongModel) {
            return refuse(BOOT_RECUSADO);
        }
        // Any verdict left over keeps m_declaredBlocks empty, and the image is then taken as data
        // of unknown length.
        if (header.verdict == FirmwareVerdict::Valid) {
            m_declaredBlocks = header.declaredLength / static_cast<std::uint32_t>(BOOT_BLOCK_SIZE);
            if (*m_declaredBlocks > MAX_BLOCK_INDEX) return refuse(BOOT_RECUSADO);
        }
    }

    std::uint32_t next = index + 1;
    // Names the same block again. With repeatCount 2, the first two arrivals are answered with
    // this index and the third moves on; a negative count never runs out.
    if (faults.repeatBlock == index && faults.repeatCount != 0) {
        next = index;
        if (faults.repeatCount > 0 && --faults.repeatCount == 0) faults.repeatBlock.reset();
    }

    if (m_declaredBlocks && next == *m_declaredBlocks) {
        // Built before refuse() can wipe m_image, so the caller gets the image and its verdict
        // even when it is refused. With 10 declared blocks this point is reached at index 9.
        ReceivedFirmware received{UpdatePath::Blocks, {}, m_image, checkFirmware(m_image, profile.model, true)};
        if (received.check.verdict != FirmwareVerdict::Valid) {
            Answer a = refuse(BOOT_RECUSADO);
            a.received = std::move(received);
            return a;
        }
        m_finished = true;
        Answer a;
        if (profile.update.bootEnd == BootEnd::Restart) {
            a.code = BOOT_ACEITO;
            a.next = static_cast<std::uint16_t>(next);
            a.startApplication = true;
        } else {
            a.code = BOOT_FIM;
        }
        a.received = std::move(received);
        return remember(std::move(a), data, index, nowMs);
    }
    if (next > MAX_BLOCK_INDEX) return refuse(BOOT_RECUSADO);
    return remember(Answer{BOOT_ACEITO, static_cast<std::uint16_t>(next), false, std::nullopt}, data, index, nowMs);
}

std::optional<ReceivedFirmware> BootLoader::leave()
{
    std::optional<ReceivedFirmware> received;
    // Reports only an image without a header: a complete one with a header was already handed over
    // by block(), and an incomplete one is dropped.
    if (m_started && !m_finished && !m_declaredBlocks && !m_image.empty()) {
        received = ReceivedFirmware{UpdatePath::Blocks, {}, std::move(m_image), FirmwareCheck{}};
    }
    *this = BootLoader{};
    return received;
}

}  // namespace zeda::sim
