#pragma once

// The device side of the protocol for one simulated device, as a pure object:
// a datagram goes in, the datagrams the device sends come out. No sockets and
// no threads; time comes from the injected Clock. The fleet server (or a test)
// owns the object and calls it from one thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "protocol/wire/Cipher.h"
#include "protocol/wire/Codec.h"
#include "sim/device/Clock.h"
#include "sim/device/DeviceProfile.h"
#include "sim/device/Random.h"

namespace zeda::sim {

struct Endpoint {
    Ipv4 ip = 0;
    std::uint16_t port = 0;
    bool operator==(const Endpoint&) const = default;
};

// One datagram the device sends; it leaves from the device's own address and port.
struct Datagram {
    Endpoint to;
    Bytes data;
};

struct DeviceTiming {
    int resendIntervalMs = 300;  // a notification not acknowledged is sent again this often
    int maxResends = 10;         // and given up after this many repetitions
};

struct DeviceCounters {
    std::uint64_t received = 0;
    std::uint64_t ignored = 0;
    std::uint64_t answered = 0;
    std::uint64_t repeatsAnswered = 0;
    std::uint64_t notificationsSent = 0;
    std::uint64_t notificationsResent = 0;
    std::uint64_t notificationsAcked = 0;
    std::uint64_t notificationsExpired = 0;
};

// Fields of a secured command after opening.
struct SecuredCommand {
    std::uint16_t subtype = 0;
    std::uint64_t pacote = 0;      // offset 4: identifier or packet number
    std::uint64_t sequencia = 0;   // format 5: command number; format 6: notification sequence
    std::uint64_t referencia = 0;  // format 6: notification identifier
    std::uint16_t code = 0;
    std::size_t paramsOffset = 0;
};

class SimDevice {
public:
    SimDevice(DeviceProfile profile, const Clock& clock, DeviceTiming timing = {});
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // A datagram that reached the device's command port from `from`.
    std::vector<Datagram> receive(ByteSpan data, const Endpoint& from);
    // Notification resends that are due now (and expiry of the ones given up).
    std::vector<Datagram> poll();
    // When poll has something to do next; nothing when no notification is pending.
    std::optional<std::int64_t> nextDeadlineMs() const;

    // Sends a notification to the console that synchronised last and keeps it
    // until acknowledged. Returns its sequence number, or nothing when no
    // console has synchronised yet (nothing is sent then).
    std::optional<std::uint64_t> notify(std::uint16_t type, ByteSpan payload, std::vector<Datagram>& out);

    // A restart: the session (sequence numbers, cached answer, console,
    // pending notifications) is forgotten; the profile stays.
    void restart();
    void setMode(DeviceMode mode);
    void setKey(const Chave& key);

    const DeviceProfile& profile() const { return m_profile; }
    DeviceProfile& profile() { return m_profile; }
    const DeviceCounters& counters() const { return m_counters; }
    const Clock& clock() const { return m_clock; }
    std::optional<Endpoint> console() const { return m_console; }
    std::uint64_t lastPacket() const { return m_lastPacket; }
    std::uint64_t lastCommand() const { return m_lastCommand; }
    std::size_t pendingNotifications() const { return m_pending.size(); }

private:
    struct PendingNotification {
        std::uint64_t id = 0;
        std::uint64_t sequence = 0;
        Bytes sealed;
        std::int64_t dueMs = 0;
        int resendsLeft = 0;
    };
    struct CachedAnswer {
        std::uint64_t command = 0;
        Endpoint to;
        Bytes sealed;
    };

    void receiveClear(ByteSpan data, const Endpoint& from, std::uint8_t format, std::vector<Datagram>& out);
    void receiveSecured(ByteSpan data, const Endpoint& from, std::vector<Datagram>& out);
    bool acceptable(const SecuredCommand& cmd, ByteSpan opened) const;
    void answerFactoryKeyProbe(ByteSpan data, const Endpoint& from, std::vector<Datagram>& out);
    void synchronise(const SecuredCommand& cmd, ByteSpan opened, const Endpoint& from, std::vector<Datagram>& out);
    void bySerial(const SecuredCommand& cmd, ByteSpan opened, const Endpoint& from, std::vector<Datagram>& out);
    void sequenced(const SecuredCommand& cmd, ByteSpan opened, const Endpoint& from, std::vector<Datagram>& out);
    void acknowledged(const SecuredCommand& cmd);
    Bytes seal(Writer& plaintext, const TDateFormatBuilder& key);

    DeviceProfile m_profile;
    const Clock& m_clock;
    DeviceTiming m_timing;
    std::unique_ptr<TDateFormatBuilder> m_key;
    Random m_random;
    DeviceCounters m_counters;

    std::optional<Endpoint> m_console;
    std::uint64_t m_lastPacket = 0;
    std::uint64_t m_lastCommand = 0;
    std::optional<CachedAnswer> m_cached;
    std::uint64_t m_deviceValue = 0;
    std::uint64_t m_notificationSequence = 0;
    std::deque<PendingNotification> m_pending;
};

// Opens a datagram the way a device opens what a console sealed and reads the
// secured header; nothing for a datagram too short or of an unknown subtype.
std::optional<SecuredCommand> parseSecuredCommand(ByteSpan opened);

// The shared object holding the factory key.
const TDateFormatBuilder& factoryKey();

}  // namespace zeda::sim
