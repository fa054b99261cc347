// Notifications: the ones a test asks for through the control channel, the
// transfer channel's, their resending until acknowledged, and the firmware a
// transfer session leaves behind.

#include <algorithm>
#include <utility>

#include "sim/device/FirmwareImage.h"
#include "sim/device/SimDevice.h"

namespace zeda::sim {

void SimDevice::acknowledged(const SecuredCommand& cmd)
{
    const auto it = std::find_if(m_pending.begin(), m_pending.end(), [&](const PendingNotification& n) {
        return n.id == cmd.referencia && n.sequence == cmd.sequencia;
    });
    if (it == m_pending.end()) return;
    const bool install = it->installFirmware;
    m_pending.erase(it);
    ++m_counters.notificationsAcked;
    if (install) installUploadedFirmware();
}

std::optional<std::uint64_t> SimDevice::notify(std::uint16_t type, ByteSpan payload, std::vector<Datagram>& out)
{
    if (!m_console || m_profile.mode != DeviceMode::Application) return std::nullopt;
    return sendNotification(std::nullopt, type, payload, out, false);
}

std::uint64_t SimDevice::sendNotification(std::optional<Endpoint> to, std::uint16_t type, ByteSpan payload,
                                          std::vector<Datagram>& out, bool installFirmware)
{
    PendingNotification n;
    n.id = m_random.next();
    n.sequence = ++m_notificationSequence;
    n.to = to;
    n.installFirmware = installFirmware;
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_NOTIFICACAO);
    w.EscreverU64(n.id);
    w.EscreverU64(n.sequence);
    w.EscreverU16(type);
    w.EscreverBytes(payload);
    // While a key change of the transfer channel is not complete the console still opens with the old key.
    n.sealed = seal(w, m_oldKey ? *m_oldKey : *m_key);
    n.dueMs = m_clock.nowMs() + m_timing.resendIntervalMs;
    n.resendsLeft = m_timing.maxResends;
    out.push_back({to ? *to : *m_console, n.sealed});
    ++m_counters.notificationsSent;
    const std::uint64_t sequence = n.sequence;
    m_pending.push_back(std::move(n));
    return sequence;
}

std::vector<Datagram> SimDevice::poll()
{
    std::vector<Datagram> out;
    const std::int64_t now = m_clock.nowMs();
    bool install = false;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->dueMs > now) {
            ++it;
            continue;
        }
        const std::optional<Endpoint> to = it->to ? it->to : m_console;
        if (it->resendsLeft <= 0 || !to) {
            // The end of a session that uploaded firmware counts even when nobody acknowledged it.
            install = install || it->installFirmware;
            ++m_counters.notificationsExpired;
            it = m_pending.erase(it);
            continue;
        }
        --it->resendsLeft;
        it->dueMs = now + m_timing.resendIntervalMs;
        ++m_counters.notificationsResent;
        out.push_back({*to, it->sealed});
        ++it;
    }
    for (const VxsMessage& m : m_files.poll()) {
        if (m_transferOwner) {
            sendNotification(*m_transferOwner, NOTIFICACAO_TRANSFERENCIA, m.payload, out, m.installFirmware);
        }
    }
    std::vector<PieceRequest> reasks;
    m_sound.poll(now, reasks);
    sendPieceRequests(reasks, out);
    if (install) installUploadedFirmware();
    m_images.poll(now, m_profile.image, m_state.continuousVideo, imageConsole(), *m_key, out);
    return out;
}

std::vector<Datagram> SimDevice::receiveImage(ByteSpan data)
{
    m_images.receiveAck(data, m_clock.nowMs(), *m_key);
    return poll();
}

std::optional<std::int64_t> SimDevice::nextDeadlineMs() const
{
    std::optional<std::int64_t> next = m_files.deadline();
    if (const auto imagem = m_images.deadline(m_state.continuousVideo); imagem && (!next || *imagem < *next)) {
        next = imagem;
    }
    if (const auto sound = m_sound.deadline(); sound && (!next || *sound < *next)) next = sound;
    for (const PendingNotification& n : m_pending) {
        if (!next || n.dueMs < *next) next = n.dueMs;
    }
    return next;
}

// The session that uploaded "NA" is closed: a valid image is installed and
// the device restarts with its version ("NA" is used up); anything else
// stays in the file system as data and the device goes on.
void SimDevice::installUploadedFirmware()
{
    const auto it = m_profile.files.find(std::string(ARQUIVO_FIRMWARE));
    if (it == m_profile.files.end()) return;
    ReceivedFirmware firmware{UpdatePath::File, it->first, it->second.data,
                              checkFirmware(it->second.data, m_profile.model)};
    const bool valid = firmware.check.verdict == FirmwareVerdict::Valid;
    // The console cannot tell a file that stays data from firmware: its upload went through either way.
    recordFirmware(std::move(firmware), true);
    if (!valid) return;
    m_profile.files.erase(it);
    restart();
}

}  // namespace zeda::sim
