// The serial-addressed network commands (format 4): the device's IP settings,
// its server entries and the version read by serial number. They reach a
// device by its serial number, so they work on one whose address is wrong for
// this network.

#include "protocol/TConectorVTR1.h"

#include <string_view>
#include <utility>

namespace zeda {

namespace {

constexpr int FORMATO_SERIE = 4;
constexpr int CODIGO_CONFIGURAR_IP = 1;
constexpr int CODIGO_SERVIDOR = 2;
constexpr int CODIGO_VERSAO_SERIE = 3;
constexpr Ipv4 SEM_GATEWAY = 0xFFFFFFFFu;

// Starts a stopped connector for one call and stops it again when the call
// ends, whatever way it ends.
class IniciarDuranteChamada {
public:
    explicit IniciarDuranteChamada(TConectorVTR1& conector) : m_conector(conector)
    {
        if (m_conector.Iniciado()) return;
        m_conector.Iniciar();
        m_iniciou = true;
    }
    ~IniciarDuranteChamada()
    {
        if (m_iniciou) m_conector.Finalizar();
    }
    IniciarDuranteChamada(const IniciarDuranteChamada&) = delete;
    IniciarDuranteChamada& operator=(const IniciarDuranteChamada&) = delete;

private:
    TConectorVTR1& m_conector;
    bool m_iniciou = false;
};

// An address part of the target text; a text that is not a dotted address
// would otherwise go out as 255.255.255.255.
Ipv4 lerEndereco(std::string_view texto)
{
    Ipv4 ip = 0;
    if (!TextoParaIP(texto, ip)) throw EComunicadorVTR1("Endereço IP inválido: " + std::string(texto));
    return ip;
}

ComandoPtr comandoSerie(int codigo, const NumSerie& serie)
{
    auto cmd = std::make_unique<TComandoVTR1>(codigo, FORMATO_SERIE);
    cmd->AdicionarBytes(ByteSpan(serie.data(), serie.size()));
    return cmd;
}

}  // namespace

void TConectorVTR1::ConfigurarIP(const std::string& numSerie, const std::string& destino)
{
    const NumSerie serie = LerSerie(numSerie);

    // "IP/MASK/GATEWAY": the gateway is whatever follows the second "/".
    std::string_view resto = destino;
    auto proximaParte = [&resto]() {
        const std::size_t barra = resto.find('/');
        std::string_view parte = resto.substr(0, barra);
        resto = barra == std::string_view::npos ? std::string_view{} : resto.substr(barra + 1);
        return parte;
    };
    const std::string_view ip = proximaParte();
    const std::string_view mascara = proximaParte();
    const std::string_view gateway = resto;

    ComandoPtr cmd = comandoSerie(CODIGO_CONFIGURAR_IP, serie);
    const Ipv4 novoIP = lerEndereco(ip);
    cmd->AdicionarDWord(novoIP);
    if (!mascara.empty()) {
        cmd->AdicionarDWord(lerEndereco(mascara));
    } else if (!gateway.empty()) {
        // The device reads the gateway at a fixed place: hold the mask's.
        cmd->AdicionarDWord(0);
    }
    if (gateway == "#") {
        cmd->AdicionarDWord(SEM_GATEWAY);
    } else if (!gateway.empty()) {
        cmd->AdicionarDWord(lerEndereco(gateway));
    }

    const std::string antigo = IP();
    IniciarDuranteChamada iniciado(*this);
    // The device answers from its new address: the connector must already
    // be there to take the answer.
    DefinirIP(IPParaTexto(novoIP));
    try {
        Executar(std::move(cmd), antigo);
    } catch (...) {
        DefinirIP(antigo);
        throw;
    }
}

void TConectorVTR1::AlterarConfiguracaoServidor(const std::string& numSerie, const std::optional<TInfoIP>& info,
                                                std::uint16_t indice)
{
    const NumSerie serie = LerSerie(numSerie);
    IniciarDuranteChamada iniciado(*this);
    ComandoPtr cmd = comandoSerie(CODIGO_SERVIDOR, serie);
    const TInfoIP servidor = info.value_or(TInfoIP{});
    cmd->AdicionarDWord(servidor.IP);
    cmd->AdicionarBytes(ByteSpan(servidor.MAC.data(), servidor.MAC.size()));
    cmd->AdicionarWord(indice);
    Executar(std::move(cmd));
}

void TConectorVTR1::LimparServidor(const std::string& numSerie, std::uint16_t indice)
{
    const NumSerie serie = LerSerie(numSerie);
    IniciarDuranteChamada iniciado(*this);
    if (CompararVersao(Versao(), "1.00.27") < 0) throw EComunicadorVTR1("comando inválido");
    ComandoPtr cmd = comandoSerie(CODIGO_SERVIDOR, serie);
    cmd->AdicionarDWord(0xFFFFFFFFu);
    const Mac todos{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    cmd->AdicionarBytes(ByteSpan(todos.data(), todos.size()));
    cmd->AdicionarWord(indice);
    Executar(std::move(cmd));
}

std::string TConectorVTR1::LerVersaoPorNumSerie(const std::string& numSerie)
{
    ExigirIniciado();
    RespostaPtr r = EnviarComando(comandoSerie(CODIGO_VERSAO_SERIE, LerSerie(numSerie)));
    r->LerU16();
    std::string versao = r->LerTexto();
    if (!versao.empty()) {
        std::lock_guard<std::mutex> g(m_cacheLock);
        m_versao.texto = versao;
    }
    return versao;
}

}  // namespace zeda
