/*
 * Turns a device's network data and numbered configurations into keys of an ArquivoIni, and back
 * again. The writing and reading functions that take an ArquivoIni do the conversion and share the
 * key constants and key builders below; the two functions that take a path wrap them with loading
 * and saving. The reader finds the end of the list by the first absent number, so the writer has
 * to number from 1 without gaps and clear out older entries first.
 */
#include "app/ArquivoConfigEquipamento.h"

#include "app/FormasTexto.h"
#include "support/Caminhos.h"
#include "support/Format.h"

#include <algorithm>

namespace zeda {

namespace {

constexpr std::string_view kDeviceIp = "DeviceIP";
constexpr std::string_view kDeviceMac = "DeviceMAC";
constexpr std::string_view kDeviceMask = "DeviceMask";
constexpr std::string_view kServerIp = "ServerIP";
constexpr std::string_view kServerMac = "ServerMAC";

std::string valueKey(std::size_t n)
{
    return "Value" + std::to_string(n);
}

std::string defaultKey(std::size_t n)
{
    return "Default" + std::to_string(n);
}

// A missing key and a key with nothing after "=" both come back as an empty text, so callers
// cannot tell them apart.
std::string readText(const ArquivoIni& arquivo, std::string_view chave)
{
    return arquivo.LerValor(SECAO_DADOS_IP, chave).value_or("");
}

Ipv4 readIp(const ArquivoIni& arquivo, std::string_view chave)
{
    // A hand-edited or damaged address becomes 0.0.0.0 (no server) rather
    // than the broadcast address the socket library's parser would give.
    Ipv4 ip = 0;
    if (!TextoParaIP(readText(arquivo, chave), ip)) ip = 0;
    return ip;
}

// Absent text, text that is not an integer and numbers outside 0 to 65535 all give 0. The range is
// tested before the cast because the cast would wrap: 70000 would otherwise turn into 4464.
std::uint16_t readWord(const std::optional<std::string>& texto)
{
    std::int64_t valor = 0;
    if (!texto || !LerInteiro(*texto, valor) || valor < 0 || valor > 0xFFFF) return 0;
    return static_cast<std::uint16_t>(valor);
}

}  // namespace

std::string NomeArquivoConfigEquipamento(std::string_view serie)
{
    std::string nome(serie);
    // A serial text such as "00:1A:2B" becomes "ZEDAcfg-00-1A-2B.INI".
    std::replace(nome.begin(), nome.end(), ':', '-');
    return "ZEDAcfg-" + nome + ".INI";
}

std::string CaminhoArquivoConfigEquipamento(std::string_view serie)
{
    return CaminhoConfig(NomeArquivoConfigEquipamento(serie));
}

void EscreverConfigEquipamento(ArquivoIni& arquivo, const DadosIP& dados,
                               std::span<const ConfiguracaoSalva> configuracoes)
{
    arquivo.EscreverValor(SECAO_DADOS_IP, kDeviceIp, IPParaTexto(dados.IP));
    arquivo.EscreverValor(SECAO_DADOS_IP, kDeviceMac, FormatarMAC(dados.MAC));
    arquivo.EscreverValor(SECAO_DADOS_IP, kDeviceMask, IPParaTexto(dados.Mascara));
    arquivo.EscreverValor(SECAO_DADOS_IP, kServerIp, IPParaTexto(dados.IPServidor));
    arquivo.EscreverValor(SECAO_DADOS_IP, kServerMac, FormatarMAC(dados.MACServidor));
    // The section has to go before the loop writes it. If five configurations were saved earlier
    // and three are given now, Value4 and Value5 would otherwise remain and be read back as part
    // of the list.
    arquivo.ApagarSecao(SECAO_CONFIGURACOES_EQUIPAMENTO);
    for (std::size_t i = 0; i < configuracoes.size(); ++i) {
        arquivo.EscreverValor(SECAO_CONFIGURACOES_EQUIPAMENTO, valueKey(i + 1), std::to_string(configuracoes[i].Valor));
        arquivo.EscreverValor(SECAO_CONFIGURACOES_EQUIPAMENTO, defaultKey(i + 1),
                              std::to_string(configuracoes[i].Padrao));
    }
}

ConteudoConfigEquipamento LerConfigEquipamento(const ArquivoIni& arquivo)
{
    ConteudoConfigEquipamento conteudo;
    conteudo.Dados.IP = readIp(arquivo, kDeviceIp);
    conteudo.Dados.MAC = LerMAC(readText(arquivo, kDeviceMac));
    conteudo.Dados.Mascara = readIp(arquivo, kDeviceMask);
    conteudo.Dados.IPServidor = readIp(arquivo, kServerIp);
    conteudo.Dados.MACServidor = LerMAC(readText(arquivo, kServerMac));
    // The numbering has no gaps: a missing Value n ends the list even when
    // later numbers are present.
    for (std::size_t n = 1;; ++n) {
        // Only the absence of Value n stops the loop. A Value n that is present but unreadable
        // still adds an element holding 0, so the later configurations keep their numbers.
        const std::optional<std::string> valor = arquivo.LerValor(SECAO_CONFIGURACOES_EQUIPAMENTO, valueKey(n));
        if (!valor) break;
        conteudo.Configuracoes.push_back(
            {readWord(valor), readWord(arquivo.LerValor(SECAO_CONFIGURACOES_EQUIPAMENTO, defaultKey(n)))});
    }
    return conteudo;
}

void GravarArquivoConfigEquipamento(const std::string& caminho, const DadosIP& dados,
                                    std::span<const ConfiguracaoSalva> configuracoes)
{
    // Loading first is what carries the file's other sections over into the saved one. If the
    // existing file cannot be read, this throws before anything is written.
    ArquivoIni arquivo = ArquivoIni::Carregar(caminho);
    EscreverConfigEquipamento(arquivo, dados, configuracoes);
    arquivo.Gravar(caminho);
}

ConteudoConfigEquipamento LerArquivoConfigEquipamento(const std::string& caminho)
{
    return LerConfigEquipamento(ArquivoIni::Carregar(caminho));
}

}  // namespace zeda
