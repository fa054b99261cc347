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
#include "sim/device/BootLoader.h"
#include "sim/device/Clock.h"
#include "sim/device/DeviceProfile.h"
#include "sim/device/DeviceState.h"
#include "sim/device/FileChannel.h"
#include "sim/device/ImageSource.h"
#include "sim/device/Random.h"
#include "sim/device/SoundPlayer.h"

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
    bool image = false;  // leaves from the image socket, not the command port
};

struct DeviceTiming {
    int resendIntervalMs = 300;  // a notification not acknowledged is sent again this often
    int maxResends = 10;         // and given up after this many repetitions
};

// The command of the file-transfer channel (format 5).
inline constexpr std::uint16_t CODIGO_TRANSFERENCIA = 25;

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

// The firmware images a device received, kept across restarts so that a test
// can compare the last one with the file it sent.
struct FirmwareLog {
    std::optional<ReceivedFirmware> last;  // the last image that arrived whole
    std::uint64_t received = 0;            // images that arrived whole
    std::uint64_t installed = 0;           // of which the device now runs
};

// What a device does once the answer to a command has left: a command that
// restarts the device still answers first.
enum class AfterAnswer { Nothing, Restart, EnterBootLoader, LeaveBootLoader };

class SimDevice;

// Where a device's address is indexed (the fleet): asked before the device
// takes a new address and told afterwards. Called on the fleet's thread.
class AddressRegistry {
public:
    virtual ~AddressRegistry() = default;
    virtual bool addressFree(const SimDevice& device, Ipv4 ip) const = 0;
    virtual void addressChanged(SimDevice& device, Ipv4 oldIp) = 0;
};

class SimDevice {
public:
    SimDevice(DeviceProfile profile, const Clock& clock, DeviceTiming timing = {});
    ~SimDevice();
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    // A datagram that reached the device's command port from `from`.
    std::vector<Datagram> receive(ByteSpan data, const Endpoint& from);
    // A datagram that reached the device's audio port from `from` (the
    // console): the piece requests it makes the device send.
    std::vector<Datagram> receiveAudio(ByteSpan data, const Endpoint& from);
    // Notification resends that are due now (and expiry of the ones given up).
    std::vector<Datagram> poll();
    // When poll has something to do next; nothing when no notification is pending.
    std::optional<std::int64_t> nextDeadlineMs() const;

    // Sends a notification to the console that synchronised last and keeps it
    // until acknowledged. Returns its sequence number, or nothing when no
    // console has synchronised yet (nothing is sent then).
    std::optional<std::uint64_t> notify(std::uint16_t type, ByteSpan payload, std::vector<Datagram>& out);

    // A restart is a reboot: the session (sequence numbers, cached answer,
    // console, pending notifications) is forgotten, configurations and
    // options set until restart go back to their permanent values, and the
    // running state (outputs, display, status words ...) starts afresh from
    // the profile.
    void restart();
    void setMode(DeviceMode mode);
    void setKey(const Chave& key);
    // The key change of the transfer channel: the new key is in force at
    // once, and the old one still opens datagrams and seals the transfer
    // answers and the notifications until the console shows it switched (a
    // datagram under the new key, or an answer it waits for).
    void changeKeyFromTransfer(const Chave& key);
    // Replaces the profile at run time (control "set"): a new key is used at
    // once, changed power-on status words take effect now, a change of mode
    // restarts the device.
    void applyProfile(DeviceProfile profile);
    // Takes a new address; false (nothing changes) when the registry says
    // another device on the same port holds it.
    bool changeAddress(Ipv4 ip);
    void setRegistry(AddressRegistry* registry) { m_registry = registry; }

    const DeviceProfile& profile() const { return m_profile; }
    DeviceProfile& profile() { return m_profile; }
    const DeviceCounters& counters() const { return m_counters; }
    const Clock& clock() const { return m_clock; }
    std::int64_t nowMs() const { return m_clock.nowMs(); }
    DeviceState& state() { return m_state; }
    const DeviceState& state() const { return m_state; }
    std::optional<Endpoint> console() const { return m_console; }
    std::uint64_t lastPacket() const { return m_lastPacket; }
    std::uint64_t lastCommand() const { return m_lastCommand; }
    std::size_t pendingNotifications() const { return m_pending.size(); }

    // The camera: frames for the console, and its acknowledgements (from the
    // image socket).
    ImageSource& images() { return m_images; }
    const ImageSource& images() const { return m_images; }
    std::vector<Datagram> receiveImage(ByteSpan data);
    std::optional<Endpoint> imageConsole() const { return m_console ? m_console : m_lastSender; }

    FileChannel& fileChannel() { return m_files; }
    const FileChannel& fileChannel() const { return m_files; }
    SoundPlayer& sound() { return m_sound; }
    const SoundPlayer& sound() const { return m_sound; }
    BootLoader& bootLoader() { return m_bootLoader; }
    const BootLoader& bootLoader() const { return m_bootLoader; }
    // An image arrived whole by one of the paths: kept as the last one; a
    // valid image becomes the running version (the application shows it from
    // its next start). `accepted`: the console saw the update go through,
    // which is what starts an armed reader loss.
    void recordFirmware(ReceivedFirmware firmware, bool accepted);
    const FirmwareLog& firmwareLog() const { return m_firmwareLog; }
    // Status-word-4 bits lost now, and for how many more application starts (-1 forever).
    std::uint16_t readerLossMask() const { return m_readerLossMask; }
    int readerLossStarts() const { return m_readerLossStarts; }
    void stopReaderLoss() { m_readerLossStarts = 0; }
    // The device's real-time clock (host clock plus its offset), in seconds since 1970.
    std::int64_t deviceTimeSeconds() const;

private:
    struct PendingNotification {
        std::uint64_t id = 0;
        std::uint64_t sequence = 0;
        Bytes sealed;
        std::int64_t dueMs = 0;
        int resendsLeft = 0;
        std::optional<Endpoint> to;    // none: the console that synchronised last
        bool installFirmware = false;  // the end of a session that uploaded firmware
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
    std::uint64_t sendNotification(std::optional<Endpoint> to, std::uint16_t type, ByteSpan payload,
                                   std::vector<Datagram>& out, bool installFirmware);
    void installUploadedFirmware();
    void sendPieceRequests(const std::vector<PieceRequest>& requests, std::vector<Datagram>& out);
    void finish(AfterAnswer action);
    void powerOn();
    Bytes seal(Writer& plaintext, const TDateFormatBuilder& key);

    DeviceProfile m_profile;
    const Clock& m_clock;
    DeviceTiming m_timing;
    std::unique_ptr<TDateFormatBuilder> m_key;
    std::unique_ptr<TDateFormatBuilder> m_oldKey;  // while a transfer-channel key change completes
    Random m_random;
    DeviceCounters m_counters;
    DeviceState m_state;
    AddressRegistry* m_registry = nullptr;

    std::optional<Endpoint> m_console;
    std::uint64_t m_lastPacket = 0;
    std::uint64_t m_lastCommand = 0;
    std::optional<CachedAnswer> m_cached;
    std::uint64_t m_deviceValue = 0;
    std::uint64_t m_notificationSequence = 0;
    std::deque<PendingNotification> m_pending;

    FileChannel m_files;
    ImageSource m_images{1};
    // Frames go to the console that synchronised last, else to whoever spoke last.
    std::optional<Endpoint> m_lastSender;
    std::optional<Endpoint> m_transferOwner;  // where the transfer commands came from last
    BootLoader m_bootLoader;
    FirmwareLog m_firmwareLog;
    SoundPlayer m_sound;
    std::optional<Endpoint> m_soundConsole;  // where the sound playing came from
    std::uint16_t m_readerLossMask = 0;
    int m_readerLossStarts = 0;
};

// Opens a datagram the way a device opens what a console sealed and reads the
// secured header; nothing for a datagram too short or of an unknown subtype.
std::optional<SecuredCommand> parseSecuredCommand(ByteSpan opened);

// The shared object holding the factory key.
const TDateFormatBuilder& factoryKey();

}  // namespace zeda::sim
