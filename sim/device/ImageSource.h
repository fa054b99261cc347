#pragma once

// The camera and fingerprint sensor of a simulated device: frames requested
// by the console (one at a time, or continuously) leave as a header and
// 512-byte pieces for the console's image port. The device honours both
// acknowledgement forms: the simple form names the piece it took (its value
// C), the map form lists every piece held; it resends only the pieces not
// known to have arrived, when the console falls silent, and can lose a seeded
// share of the pieces on the first pass. A grey frame carries a test pattern
// of the configured geometry; a colour frame is a baseline JPEG picture.
//
// Pure object, no sockets: the owning device calls it on the fleet's thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "protocol/wire/Cipher.h"
#include "protocol/wire/ImagemVTR1.h"
#include "sim/device/Random.h"

namespace zeda::sim {

struct Datagram;
struct Endpoint;

struct ImageSettings {
    bool colour = false;
    std::uint16_t width = 416;
    std::uint16_t height = 302;
    int lossPercent = 0;  // pieces left out of the first pass
    bool cipher = false;  // pieces enciphered with the stream cipher
    std::uint16_t type = 1;
};

struct ImageCounters {
    std::uint64_t framesStarted = 0;
    std::uint64_t framesCompleted = 0;  // acknowledged whole
    std::uint64_t framesAbandoned = 0;
    std::uint64_t piecesSent = 0;
    std::uint64_t piecesResent = 0;
    std::uint64_t acksReceived = 0;
};

// A JPEG picture of width x height made from a pattern of the frame number.
Bytes MakeTestJpeg(int width, int height, std::uint64_t frame);

class ImageSource {
public:
    static constexpr std::uint32_t PIECE = 512;
    static constexpr int SILENCE_MS = 30;  // no acknowledgement this long: resend
    static constexpr int MAX_ROUNDS = 200;

    explicit ImageSource(std::uint64_t seed) : m_random(seed) {}

    // One more frame to send (the console asked for one).
    void request() { ++m_requested; }
    // Starts the next frame when one is due and none is in flight, and
    // resends on silence. `console` is where frames go (its image port).
    void poll(std::int64_t now, const ImageSettings& settings, bool continuous, const std::optional<Endpoint>& console,
              const TDateFormatBuilder& key, std::vector<Datagram>& out);
    // An acknowledgement from the console.
    void receiveAck(ByteSpan data, std::int64_t now, const TDateFormatBuilder& key);
    // When poll has work next; nothing when idle.
    std::optional<std::int64_t> deadline(bool continuous) const;

    const ImageCounters& counters() const { return m_counters; }
    // The payload of the last frame started, in clear.
    const Bytes& lastFrame() const { return m_last; }
    std::uint64_t lastFrameNumber() const { return m_frame; }

private:
    struct Flight {
        std::uint64_t frame = 0;
        Bytes payload;  // as sent (enciphered when the header says so)
        std::vector<bool> held;
        std::int64_t due = 0;
        int rounds = 0;
    };
    void start(std::int64_t now, const ImageSettings& settings, const Endpoint& console, const TDateFormatBuilder& key,
               std::vector<Datagram>& out);
    void sendPiece(std::uint16_t q, const TDateFormatBuilder& key, std::vector<Datagram>& out);

    Random m_random;
    ImageCounters m_counters;
    std::uint64_t m_requested = 0;
    std::uint64_t m_frame = 0;
    Bytes m_last;
    std::optional<Flight> m_flight;
    Ipv4 m_consoleIp = 0;
};

}  // namespace zeda::sim
