#include "app/ConferenciaFirmware.h"

#include "app/CodigosAtualizacao.h"
#include "support/Format.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace zeda {

namespace {

bool contem(std::string_view texto, std::string_view parte)
{
    return texto.find(parte) != std::string_view::npos;
}

std::string recusa(const std::string& serie, std::string_view modelo, std::string_view arquivo, std::string_view alvo)
{
    return Format("O equipamento %s é um %s,\r\nmas o arquivo de firmware\r\n  %s\r\né para %s - não vai funcionar.",
                  {serie, modelo, arquivo, alvo});
}

}  // namespace

std::optional<std::string> ConferirModeloFirmware(std::span<const EquipamentoFirmware> equipamentos,
                                                  std::string_view arquivo)
{
    for (const EquipamentoFirmware& e : equipamentos) {
        const std::string& m = e.Modelo;
        if ((m == "ORIM40" || m == "TIRSO") && contem(arquivo, "XEL")) return recusa(e.NumSerie, m, arquivo, "PAXEL");
        if ((m == "PAXEL" || m == "TIRSO") && contem(arquivo, "ORI")) return recusa(e.NumSerie, m, arquivo, "ORIM40");
        if ((m == "ORIM40" || m == "PAXEL") && contem(arquivo, "TIRSO"))
            return recusa(e.NumSerie, m, arquivo, "TIRSO");
        // The newer PAXEL boards report "<2>" at the end of their version and
        // take only the files built for them.
        if (m == "PAXEL" && std::string_view(e.Versao).ends_with("<2>") && !contem(arquivo, "PAXEL40"))
            return recusa(e.NumSerie, "PAXEL40", arquivo, "PAXEL novo(v.3)");
    }
    return std::nullopt;
}

CaminhoFirmware CaminhoFirmwarePorFamilia(bool familiaTFTP, bool familiaArquivos)
{
    // TFTP wins when both flags are set; with neither, the device gets the block path.
    if (familiaTFTP) return CaminhoFirmware::TFTP;
    return familiaArquivos ? CaminhoFirmware::Arquivo : CaminhoFirmware::Blocos;
}

std::uint64_t TamanhoMinimoFirmware(CaminhoFirmware caminho)
{
    return caminho == CaminhoFirmware::Blocos ? 128 : 1;
}

std::uint64_t TamanhoMaximoFirmware(CaminhoFirmware caminho)
{
    switch (caminho) {
    case CaminhoFirmware::Blocos:
        // Block 65534 is the last whose successor the boot loader can name.
        return std::uint64_t{0xFFFF} * 128 + 127;
    case CaminhoFirmware::TFTP:
        // A file of exactly 65535 blocks needs an empty block 65536.
        return std::uint64_t{0xFFFF} * 512 - 1;
    case CaminhoFirmware::Arquivo:
        return std::numeric_limits<std::uint32_t>::max();
    }
    return 0;
}

ArquivoFirmware LerArquivoFirmware(const std::string& caminho, CaminhoFirmware via)
{
    ArquivoFirmware r;
    const std::string naoAbriu = MensagemErroAtualizacao(ERRO_ABRIRARQUIVO) + ": " + caminho;
    std::error_code erro;
    // Opening a directory as a stream can succeed on Linux, so it is ruled out first. The
    // error_code overload does not throw on a file-system error; a missing path gives false here
    // and fails at the open below.
    if (std::filesystem::is_directory(caminho, erro)) {
        r.Erro = naoAbriu;
        return r;
    }
    std::ifstream arquivo(caminho, std::ios::binary);
    if (!arquivo) {
        r.Erro = naoAbriu;
        return r;
    }
    // A regular file is read in one piece (images run to tens of megabytes);
    // a stream that cannot tell its size is read to its end.
    arquivo.seekg(0, std::ios::end);
    const std::streamoff tamanhoArquivo = arquivo.tellg();
    arquivo.seekg(0, std::ios::beg);
    if (tamanhoArquivo >= 0 && arquivo) {
        r.Conteudo.resize(static_cast<std::size_t>(tamanhoArquivo));
        arquivo.read(r.Conteudo.data(), tamanhoArquivo);
        // A short read, for example of a file truncated meanwhile, sets only eofbit and failbit.
        // Adding badbit sends it through the same failure exit as a device error, so a partial
        // image is never returned as whole.
        if (arquivo.gcount() != tamanhoArquivo) arquivo.setstate(std::ios::badbit);
    } else {
        arquivo.clear();
        r.Conteudo.assign(std::istreambuf_iterator<char>(arquivo), std::istreambuf_iterator<char>());
    }
    if (arquivo.bad()) {
        r.Conteudo.clear();
        r.Erro = naoAbriu;
        return r;
    }
    const std::uint64_t tamanho = r.Conteudo.size();
    // Empty is tested first to get its own message. As the other paths have a minimum of 1, only
    // the block path can reach the next branch, which is why its text names 128 bytes: a 100-byte
    // file ends there. Conteudo stays filled after a size refusal, so callers must look at Erro.
    if (tamanho == 0) {
        r.Erro = "Arquivo de firmware vazio: " + caminho;
    } else if (tamanho < TamanhoMinimoFirmware(via)) {
        r.Erro = Format("Arquivo de firmware corrompido: %d bytes, menos que um bloco de 128 bytes",
                        {static_cast<long long>(tamanho)});
    } else if (tamanho > TamanhoMaximoFirmware(via)) {
        r.Erro = Format("Arquivo de firmware grande demais para este equipamento: %d bytes (no máximo %d)",
                        {static_cast<long long>(tamanho), static_cast<long long>(TamanhoMaximoFirmware(via))});
    }
    return r;
}

}  // namespace zeda
