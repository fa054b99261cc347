#pragma once

// What the file commands of the CLI and the tests window's file page share
// around a device's file-transfer session: running work inside a session that
// is closed whatever happens, and downloading into a local file without ever
// leaving a partial file under the final name.
//
// Called on the thread that owns the connector (the CLI's main thread, the
// tests window's thread).

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "protocol/TConectorVTR1.h"

namespace zeda {

// Runs `op` inside a transfer session (IniTrans ... FimTransf). The session is
// closed whatever `op` did; a failure to close it is reported only when `op`
// succeeded, so the first error is the one the caller sees.
// `fechar` tells, after `op` returned, whether the session still needs
// closing (a base update ends it on the device's side).
template <typename Op, typename Fechar> void EmSessaoTransferencia(TConectorVTR1& c, Op op, Fechar fechar)
{
    c.IniTrans();
    try {
        op();
    } catch (...) {
        try {
            c.FimTransf();
        } catch (const EComunicadorVTR1&) {
        }
        throw;
    }
    if (fechar()) c.FimTransf();
}

template <typename Op> void EmSessaoTransferencia(TConectorVTR1& c, Op op)
{
    EmSessaoTransferencia(c, op, [] { return true; });
}

// A local file that cannot be created, written or put in place: the user's
// side of a transfer, not the device's.
class EArquivoLocal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ResultadoDownload {
    Concluido,   // the file is in place under its final name
    Ausente,     // the device has no such file; nothing was written
    Cancelado,   // cancelled (CancelarTransferencia); nothing was written
};

// The name a download is written to until it is whole.
std::filesystem::path CaminhoParcial(const std::filesystem::path& destino);

// Downloads `remoto` (inside an open session) into `destino`. The bytes go to
// CaminhoParcial(destino) first and replace `destino` only once the download
// is whole; a failure, a cancel or a missing remote file removes the partial
// file and leaves whatever `destino` was. A local file that cannot be written
// raises EArquivoLocal with the system's reason; device failures raise
// EComunicadorVTR1. `bytes` receives the size downloaded.
ResultadoDownload BaixarParaArquivo(TConectorVTR1& c, const std::string& remoto, const std::filesystem::path& destino,
                                    std::uint32_t& bytes);

}  // namespace zeda
