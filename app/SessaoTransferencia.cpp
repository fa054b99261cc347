/*
 * Downloads a device file into a ".part" file beside its destination and renames it once the
 * transfer is complete, so an interrupted download leaves an existing destination as it was. The
 * partial file is removed when the file is absent, the transfer is cancelled or an error occurs.
 */
#include "app/SessaoTransferencia.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "protocol/TReceptorVXS.h"

namespace zeda {
namespace {

[[noreturn]] void falhaLocal(const std::filesystem::path& caminho, int erro)
{
    // A stream can fail without setting errno; EIO then stands in, so the message does not report
    // success.
    throw EArquivoLocal(caminho.string() + ": " + std::strerror(erro != 0 ? erro : EIO));
}

void removerSemFalha(const std::filesystem::path& caminho)
{
    // The error_code overload does not throw, so a failed cleanup cannot replace the error or
    // result being reported.
    std::error_code ec;
    std::filesystem::remove(caminho, ec);
}

}  // namespace

std::filesystem::path CaminhoParcial(const std::filesystem::path& destino)
{
    std::filesystem::path parcial = destino;
    // Appends to the name without a separator: "a.bin" becomes "a.bin.part", in the same
    // directory, which keeps the rename within one file system.
    parcial += ".part";
    return parcial;
}

ResultadoDownload BaixarParaArquivo(TConectorVTR1& c, const std::string& remoto, const std::filesystem::path& destino,
                                    std::uint32_t& bytes)
{
    bytes = 0;
    const std::filesystem::path parcial = CaminhoParcial(destino);
    std::ofstream saida(parcial, std::ios::binary | std::ios::trunc);
    if (!saida) falhaLocal(parcial, errno);
    ResultadoDownload resultado = ResultadoDownload::Concluido;
    try {
        bytes = c.ReceberArquivo(saida, remoto);
        // Closing flushes the last buffered bytes, so a full disk may only show up in the check
        // after it.
        saida.close();
        if (!saida) falhaLocal(parcial, errno);
        // A missing file never starts a download, so the cancel flag may
        // still be the previous transfer's: the device's error goes first.
        if (bytes == 0 && c.Receptor().Recebeu(VXS_ERRO_ARQUIVO)) {
            resultado = ResultadoDownload::Ausente;
        } else if (c.TransferenciaCancelada()) {
            resultado = ResultadoDownload::Cancelado;
        }
    } catch (...) {
        // Closed before removal because Windows does not delete a file that is still open this
        // way.
        saida.close();
        removerSemFalha(parcial);
        throw;
    }
    if (resultado != ResultadoDownload::Concluido) {
        removerSemFalha(parcial);
        return resultado;
    }
    std::error_code ec;
    // An existing destination is replaced by the rename.
    std::filesystem::rename(parcial, destino, ec);
    if (ec) {
        removerSemFalha(parcial);
        throw EArquivoLocal(destino.string() + ": " + ec.message());
    }
    return resultado;
}

}  // namespace zeda
