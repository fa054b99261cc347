/*
 * Drives a device that is in its boot loader, using the connector's address, port, clock and send
 * engine. A typical run waits for the boot loader to answer, sends the first block, then follows
 * the index that each acceptance announces, and finally ends the session. Block answers, whether
 * awaited or read on their own, pass through mapear, which also updates the remembered next index.
 * One mutex guards that index, the last unclaimed answer and the MAC resolver, and it is not held
 * during an exchange with the device.
 */
#include "protocol/TConectorBootLoader.h"

#include <stdexcept>
#include <utility>

#include "protocol/TComunicadorVTR1.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/Vizinhos.h"

namespace zeda {

namespace {

constexpr int FORMATO_BOOT = 10;
// The direct exchange of a block waits this long for each of its two
// transmissions.
constexpr int SEGUNDOS_BLOCO = 3;
constexpr int ESPERA_RESPOSTA_MS = 50;

// Verdicts the boot loader puts in the code of its answers.
constexpr std::uint16_t VEREDITO_ACEITO = 2;
constexpr std::uint16_t VEREDITO_CONCLUIDO = 4;
constexpr std::uint16_t VEREDITO_ABORTADO = 6;
constexpr std::uint16_t VEREDITO_RECUSADO = 12;

// A text that is not an IP address gives an all-zero MAC instead of an error, so the information
// record is still returned.
Mac resolverPelaRede(const std::string& ip)
{
    Ipv4 endereco = 0;
    if (!TextoParaIP(ip, endereco)) return Mac{};
    // The network the communicator was built on knows its neighbours (the
    // in-memory network of the tests included).
    const std::shared_ptr<IRedeUdp> rede = TComunicadorVTR1::Opcoes().Rede;
    return rede ? rede->ResolverMac(endereco) : ResolverMacVizinho(endereco);
}

}  // namespace

TConectorBootLoader::TConectorBootLoader(TConectorVTR1& conector)
    : m_conector(conector), m_resolvedorMac(resolverPelaRede)
{
}

InfoEquipamento TConectorBootLoader::LerInformacoesBootLoader()
{
    m_conector.ExigirIniciado();
    RespostaPtr r = m_conector.EnviarComando(std::make_unique<TComandoVTR1>(BOOT_CMD_INFORMACOES, FORMATO_BOOT));
    InfoEquipamento info;
    try {
        // A record cut short is turned into EComunicadorVTR1, the one error type
        // AguardarBootLoader catches, so there it counts as a failed attempt and not as a crash.
        info = LerInfoEquipamento(*r, false);
    } catch (const DatagramaDescartado&) {
        throw EComunicadorVTR1("Tamanho da resposta menor que esperado");
    }
    info.Complemento = complementoMac();
    return info;
}

void TConectorBootLoader::PedirInformacoesBootLoader()
{
    m_conector.ExigirIniciado();
    const TComandoVTR1 cmd(BOOT_CMD_INFORMACOES, FORMATO_BOOT);
    TComunicadorVTR1& comunicador = TComunicadorVTR1::Obter();
    // Boot-loader commands travel unsealed; the key object is only what the
    // send asks for.
    comunicador.DespacharComando(comunicador.ChavePadrao(), m_conector.IP(), cmd, m_conector.Porta());
}

TResultadoBloco TConectorBootLoader::EnviarBloco(bool primeiro, ByteSpan dados)
{
    // The length is checked before the connector's state, so a wrong block raises
    // std::invalid_argument even on a stopped connector and nothing is sent.
    if (dados.size() != TAMANHO_BLOCO_BOOT) throw std::invalid_argument("boot-loader block must be 128 bytes");
    m_conector.ExigirIniciado();
    auto cmd = std::make_unique<TComandoVTR1>(primeiro ? BOOT_CMD_PRIMEIRO_BLOCO : BOOT_CMD_BLOCO, FORMATO_BOOT);
    cmd->AdicionarBytes(dados);
    RespostaPtr r = m_conector.EnviarComandoInterno(std::move(cmd), "*", SEGUNDOS_BLOCO);
    return mapear(*r);
}

TResultadoBloco TConectorBootLoader::LerRespostaBootLoader()
{
    m_conector.ExigirIniciado();
    // One copy of the address serves both the receive and the sender check, so a DefinirIP in
    // between cannot make the two disagree.
    const std::string ip = m_conector.IP();
    RespostaPtr r;
    if (!TComunicadorVTR1::Obter().ReceberDireto(ip, ESPERA_RESPOSTA_MS, r) || !r || r->IP != ip) {
        throw EComunicadorVTR1("Timeout");
    }
    return mapear(*r);
}

void TConectorBootLoader::EncerrarBootLoader()
{
    // This check stays outside the try block: a stopped connector still raises, and only failures
    // of the exchange itself are ignored.
    m_conector.ExigirIniciado();
    try {
        m_conector.Executar(std::make_unique<TComandoVTR1>(BOOT_CMD_ENCERRAR, FORMATO_BOOT));
    } catch (const EComunicadorVTR1&) {
        // The device restarts into its application and may not answer.
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_proximoBloco = 0;
}

bool TConectorBootLoader::AguardarBootLoader(int limiteMs)
{
    m_conector.ExigirIniciado();
    IRelogio& relogio = m_conector.Relogio();
    const std::int64_t inicio = relogio.AgoraMs();
    // There is no pause here; the wait inside each exchange sets the pace. The limit is tested
    // only after a failed attempt, so at least one request is made and the call can overrun by one
    // exchange. With limiteMs 1000 and failures at 400, 900 and 1400 ms, the third request still
    // starts, and false is returned at 1400.
    for (;;) {
        try {
            LerInformacoesBootLoader();
            return true;
        } catch (const EComunicadorVTR1&) {
        }
        // A stopped connector fails at once: asking again would only spin.
        if (!m_conector.Iniciado()) return false;
        if (relogio.AgoraMs() - inicio > limiteMs) return false;
    }
}

std::uint16_t TConectorBootLoader::ProximoBloco() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_proximoBloco;
}

void TConectorBootLoader::ReceberResposta(RespostaPtr resposta)
{
    // Only one answer is kept: a newer one replaces an older one that nobody took.
    std::lock_guard<std::mutex> g(m_lock);
    m_ultimaResposta = std::move(resposta);
}

RespostaPtr TConectorBootLoader::TirarUltimaResposta()
{
    std::lock_guard<std::mutex> g(m_lock);
    // Moving the pointer out leaves null behind, so a second call returns null until another
    // answer arrives.
    return std::move(m_ultimaResposta);
}

void TConectorBootLoader::DefinirResolvedorMac(ResolvedorMac resolvedor)
{
    std::lock_guard<std::mutex> g(m_lock);
    m_resolvedorMac = std::move(resolvedor);
}

TResultadoBloco TConectorBootLoader::mapear(TRespostaVTR1& resposta)
{
    TResultadoBloco resultado;
    switch (resposta.Codigo) {
    case VEREDITO_ACEITO:
        try {
            // Code 2 followed by the word 5 gives BOOT_ACEITO with Proximo 5. If the word is
            // missing, the result keeps its default BOOT_NAO_ENTENDIDO and the remembered index
            // stays as it was.
            resultado.Proximo = resposta.LerU16();
        } catch (const DatagramaDescartado&) {
            // An acceptance that names no next block cannot be followed.
            return resultado;
        }
        resultado.Resultado = BOOT_ACEITO;
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_proximoBloco = resultado.Proximo;
        }
        break;
    case VEREDITO_CONCLUIDO:
        resultado.Resultado = BOOT_CONCLUIDO;
        break;
    case VEREDITO_ABORTADO:
        resultado.Resultado = BOOT_ABORTADO;
        break;
    case VEREDITO_RECUSADO:
        resultado.Resultado = BOOT_RECUSADO;
        break;
    default:
        resultado.Resultado = BOOT_NAO_ENTENDIDO;
        break;
    }
    return resultado;
}

std::array<std::uint8_t, 3> TConectorBootLoader::complementoMac()
{
    ResolvedorMac resolvedor;
    {
        std::lock_guard<std::mutex> g(m_lock);
        // The resolver is copied and then called without the lock, because it may be slow, and one
        // that called back into this object would deadlock on the non-recursive mutex.
        resolvedor = m_resolvedorMac;
    }
    const Mac mac = resolvedor ? resolvedor(m_conector.IP()) : Mac{};
    return {mac[0], mac[1], mac[2]};
}

}  // namespace zeda
