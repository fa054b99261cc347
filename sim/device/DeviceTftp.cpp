/*
 * Answers the TFTP requests of a simulated boot loader from the device's firmware log. A written
 * image is checked and recorded whether accepted or not, and a read gives back the last recorded
 * image if it came by TFTP under the same name.
 */
#include "sim/device/DeviceTftp.h"

#include <utility>

#include "sim/device/FirmwareImage.h"

namespace zeda::sim {

bool servesTftp(const SimDevice& device)
{
    const DeviceProfile& p = device.profile();
    return hasTftpBootLoader(p.model) && p.mode == DeviceMode::BootLoader && !p.faults.silent;
}

std::variant<Bytes, TftpError> DeviceTftp::tftpRead(const std::string& name)
{
    if (name == TFTP_SONDA) return TftpError{TFTP_ERR_ILLEGAL, std::string(TFTP_NAO_SUPORTADO)};
    const std::optional<ReceivedFirmware>& last = m_device.firmwareLog().last;
    if (last && last->path == UpdatePath::Tftp && last->name == name) return last->image;
    return TftpError{TFTP_ERR_NOT_FOUND, "File not found"};
}

std::size_t DeviceTftp::tftpWriteLimit() const
{
    return FIRMWARE_MAX_SIZE;
}

std::optional<TftpError> DeviceTftp::tftpWritten(const std::string& name, Bytes data)
{
    FirmwareCheck check = checkFirmware(data, m_device.profile().model);
    UpdateFaults& faults = m_device.profile().updateFaults;
    // The armed fault works once and overrides the verdict even of a valid image.
    if (faults.failNextTftpWrite) {
        faults.failNextTftpWrite = false;
        check.verdict = FirmwareVerdict::Refused;
    }
    // Taken before check is moved into the record on the next line.
    const bool accepted = check.verdict == FirmwareVerdict::Valid;
    m_device.recordFirmware(ReceivedFirmware{UpdatePath::Tftp, name, std::move(data), std::move(check)}, accepted);
    if (accepted) return std::nullopt;
    return TftpError{TFTP_ERR_UNDEFINED, std::string(TFTP_ARQUIVO_CORROMPIDO)};
}

}  // namespace zeda::sim
