#pragma once

// A simulated device's loudspeaker: takes the console's audio start, piece
// and end commands, asks for the pieces one by one (piece 1 after the start,
// then each next one as the previous arrives), asks again for a piece that
// does not come, and keeps the sounds it received for the tests to compare.
// A pure object: requests come out as values and time is passed in. Owned by
// its SimDevice and called on the fleet's thread only.

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "protocol/wire/ComandosAudio.h"

namespace zeda::sim {

struct SoundTiming {
    int reaskMs = 150;   // a piece not come by then is asked for again
    int maxReasks = 10;  // then the sound is given up
};

enum class SoundEnd { Playing, Done, Abandoned, Replaced };

struct ReceivedSound {
    std::uint32_t number = 0;    // audio number of its start command
    Bytes bytes;                 // the start's piece and every piece taken, in order
    std::uint32_t pieces = 0;    // piece commands taken after the start
    std::uint32_t requests = 0;  // requests sent, repeats included
    std::uint32_t reasks = 0;
    std::uint32_t lost = 0;  // pieces dropped by the armed fault
    SoundEnd end = SoundEnd::Playing;
};

// What the device asks the console for: piece `piece` of sound `number`.
struct PieceRequest {
    std::uint32_t number = 0;
    std::uint32_t piece = 0;
};

class SoundPlayer {
public:
    // Sounds kept for the tests; older ones are forgotten.
    static constexpr std::size_t kKept = 16;

    explicit SoundPlayer(SoundTiming timing = {}) : m_timing(timing) {}

    // One audio command; the requests it makes the device send go to `out`.
    // A start while another sound plays replaces it (a repeated start of the
    // sound playing is ignored); a piece other than the one asked for, or of
    // another sound, is ignored; the end finishes the sound playing.
    void receive(const ComandoAudio& command, std::int64_t nowMs, std::vector<PieceRequest>& out);
    // Asks again for a piece that is late, or gives the sound up.
    void poll(std::int64_t nowMs, std::vector<PieceRequest>& out);
    std::optional<std::int64_t> deadline() const;
    // A restart silences the sound playing.
    void stop();

    // The first arrival of piece n (from 1) is dropped once, so the device asks again.
    void losePiece(std::uint32_t n) { m_losePiece = n; }
    std::uint32_t armedLoss() const { return m_losePiece; }
    void clear();

    const std::deque<ReceivedSound>& sounds() const { return m_sounds; }
    bool playing() const { return !m_sounds.empty() && m_sounds.back().end == SoundEnd::Playing; }

private:
    void ask(std::int64_t nowMs, std::vector<PieceRequest>& out);

    SoundTiming m_timing;
    std::deque<ReceivedSound> m_sounds;
    std::uint32_t m_wanted = 0;
    std::int64_t m_dueMs = 0;
    int m_reasksLeft = 0;
    std::uint32_t m_losePiece = 0;
};

const char* soundEndName(SoundEnd end);

}  // namespace zeda::sim
