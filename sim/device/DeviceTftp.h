#pragma once

// What the TFTP server of a boot loader (models VT-R3 and VT-Gate) does with
// its files: a read of "$$$" is the console's sign-of-life probe and is
// refused with "Unsupported request"; a write brings a firmware image, which
// is checked (FirmwareImage.h) and refused with "Arquivo corrompido" when
// corrupt, without the magic, made for another model, or when the test
// armed the fault; a read of the name last written gives that image back.
// Fleet thread only.

#include "sim/device/SimDevice.h"
#include "sim/device/TftpTransfer.h"

namespace zeda::sim {

// The error texts the console's update engine knows.
inline constexpr std::string_view TFTP_SONDA = "$$$";
inline constexpr std::string_view TFTP_NAO_SUPORTADO = "Unsupported request";
inline constexpr std::string_view TFTP_ARQUIVO_CORROMPIDO = "Arquivo corrompido";

// Whether the device runs a TFTP server now: a model with one, in its boot
// loader, and not silenced.
bool servesTftp(const SimDevice& device);

class DeviceTftp : public TftpHost {
public:
    explicit DeviceTftp(SimDevice& device) : m_device(device) {}

    std::variant<Bytes, TftpError> tftpRead(const std::string& name) override;
    std::size_t tftpWriteLimit() const override;
    std::optional<TftpError> tftpWritten(const std::string& name, Bytes data) override;

private:
    SimDevice& m_device;
};

}  // namespace zeda::sim
