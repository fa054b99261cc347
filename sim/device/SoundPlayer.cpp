/*
 * Fetches sounds one piece at a time, with m_wanted naming the single piece outstanding. receive
 * takes the console's commands and poll deals with lateness; both send requests through ask, which
 * also sets the next deadline. The sound in progress is the last one in m_sounds, and playing()
 * looks at its end value, so setting that value is enough to stop further requests.
 */
#include "sim/device/SoundPlayer.h"

namespace zeda::sim {

void SoundPlayer::receive(const ComandoAudio& command, std::int64_t nowMs, std::vector<PieceRequest>& out)
{
    if (command.Subtipo == SUB_AUDIO_INICIO) {
        if (playing()) {
            // A repeated start must not reset the progress made; the same number after the sound
            // has ended opens a new entry.
            if (m_sounds.back().number == command.Numero) return;
            m_sounds.back().end = SoundEnd::Replaced;
        }
        ReceivedSound sound;
        sound.number = command.Numero;
        sound.bytes = command.Dados;
        m_sounds.push_back(std::move(sound));
        while (m_sounds.size() > kKept)
            m_sounds.pop_front();
        m_wanted = 1;
        m_reasksLeft = m_timing.maxReasks;
        ask(nowMs, out);
        return;
    }
    if (!playing()) return;
    ReceivedSound& sound = m_sounds.back();
    if (command.Subtipo == SUB_AUDIO_FIM) {
        sound.end = SoundEnd::Done;
        return;
    }
    if (command.Numero != sound.number || command.Pedaco != m_wanted) return;
    // No request goes out here: m_dueMs still stands, so poll asks again once it passes, and the
    // loss is disarmed by then.
    if (m_losePiece != 0 && command.Pedaco == m_losePiece) {
        m_losePiece = 0;
        ++sound.lost;
        return;
    }
    sound.bytes.insert(sound.bytes.end(), command.Dados.begin(), command.Dados.end());
    ++sound.pieces;
    ++m_wanted;
    m_reasksLeft = m_timing.maxReasks;
    ask(nowMs, out);
}

void SoundPlayer::poll(std::int64_t nowMs, std::vector<PieceRequest>& out)
{
    if (!playing() || nowMs < m_dueMs) return;
    // With 150 ms and 10 repeats, a request at 0 is repeated at 150, 300 and so on to 1500, and
    // the sound is abandoned at 1650.
    if (m_reasksLeft <= 0) {
        m_sounds.back().end = SoundEnd::Abandoned;
        return;
    }
    --m_reasksLeft;
    ++m_sounds.back().reasks;
    ask(nowMs, out);
}

std::optional<std::int64_t> SoundPlayer::deadline() const
{
    if (!playing()) return std::nullopt;
    return m_dueMs;
}

void SoundPlayer::stop()
{
    if (playing()) m_sounds.back().end = SoundEnd::Abandoned;
}

void SoundPlayer::clear()
{
    m_sounds.clear();
    m_losePiece = 0;
}

// Needs a sound in m_sounds.
void SoundPlayer::ask(std::int64_t nowMs, std::vector<PieceRequest>& out)
{
    ReceivedSound& sound = m_sounds.back();
    ++sound.requests;
    out.push_back({sound.number, m_wanted});
    m_dueMs = nowMs + m_timing.reaskMs;
}

const char* soundEndName(SoundEnd end)
{
    switch (end) {
    case SoundEnd::Playing:
        return "playing";
    case SoundEnd::Done:
        return "done";
    case SoundEnd::Abandoned:
        return "abandoned";
    case SoundEnd::Replaced:
        return "replaced";
    }
    return "?";
}

}  // namespace zeda::sim
