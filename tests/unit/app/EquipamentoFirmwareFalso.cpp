/*
 * Plays a device that goes through a firmware update, on top of a DispositivoFalso whose commands
 * all come to responder(). The Ignorar and Recusar hooks are asked first, then m_bootLoader
 * decides whether the application or the boot loader answers. A restart command moves the device
 * into the boot loader, and the closing command brings it back, with the new version unless blocks
 * were refused. State shared with the tests is guarded by m_lock, and Escritas() turns the
 * received writes into lines that a test can compare.
 */
#include "EquipamentoFirmwareFalso.h"

#include "protocol/RegistrosComando.h"
#include "support/Format.h"
#include "tests/unit/protocol/BancadaComandos.h"

namespace zeda::teste {

namespace {

// Builds an application answer, which needs only a payload and a status. Boot loader answers also
// choose their own Codigo and are filled in by hand.
RespostaFalsa com(Bytes carga, std::uint16_t status = 0)
{
    RespostaFalsa r;
    r.Carga = std::move(carga);
    r.Status = status;
    return r;
}

// Reads past the end give 0 instead of failing: with 5 bytes, position 4 would need a sixth, so
// the result is 0.
std::uint16_t u16(const Bytes& b, std::size_t pos)
{
    return pos + 2 <= b.size() ? LerU16LE(b.data() + pos) : std::uint16_t{0};
}

}  // namespace

EquipamentoFirmwareFalso::EquipamentoFirmwareFalso(std::shared_ptr<TRedeMemoria> rede, const char* ip, std::uint16_t modelo)
    : m_modelo(modelo), m_servidorIP(Campos().ip("10.1.0.1").b), m_servidorMAC{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}
{
    m_dispositivo = std::make_unique<DispositivoFalso>(std::move(rede), ip);
    // The policy captures this, so the object must stay at the same address for as long as the
    // device can receive commands.
    m_dispositivo->DefinirPolitica([this](const ComandoRecebido& c) { return responder(c); });
}

void EquipamentoFirmwareFalso::DefinirBootLoader(bool emBootLoader)
{
    std::lock_guard g(m_lock);
    m_bootLoader = emBootLoader;
}

bool EquipamentoFirmwareFalso::EmBootLoader() const
{
    std::lock_guard g(m_lock);
    return m_bootLoader;
}

// Sets both values at once. A number that was neither set here nor written by a command is
// answered with status 1 when read.
void EquipamentoFirmwareFalso::DefinirConfiguracao(std::uint16_t numero, std::uint16_t valor, std::uint16_t padrao)
{
    std::lock_guard g(m_lock);
    m_configuracoes[numero] = {valor, padrao};
}

// Changes the server the device reports without adding to Servidores(), which holds only what
// arrived by command.
void EquipamentoFirmwareFalso::DefinirServidor(Bytes ip, Mac mac)
{
    std::lock_guard g(m_lock);
    m_servidorIP = std::move(ip);
    m_servidorMAC = mac;
}

std::map<std::uint16_t, std::pair<std::uint16_t, std::uint16_t>> EquipamentoFirmwareFalso::Configuracoes() const
{
    std::lock_guard g(m_lock);
    return m_configuracoes;
}

std::vector<ServidorRecebido> EquipamentoFirmwareFalso::Servidores() const
{
    std::lock_guard g(m_lock);
    return m_servidores;
}

std::vector<Bytes> EquipamentoFirmwareFalso::Blocos() const
{
    std::lock_guard g(m_lock);
    return m_blocos;
}

// The hooks run before m_lock is taken, so they can call the accessors that lock it. An empty
// result means that the device stays silent, and Ignorar wins over Recusar. A refused command gets
// its status back and changes nothing here.
std::optional<RespostaFalsa> EquipamentoFirmwareFalso::responder(const ComandoRecebido& c)
{
    if (Ignorar && Ignorar(c)) return std::nullopt;
    if (Recusar) {
        if (const std::optional<std::uint16_t> status = Recusar(c)) {
            RespostaFalsa r;
            r.Status = *status;
            return r;
        }
    }
    std::lock_guard g(m_lock);
    return m_bootLoader ? bootLoader(c) : aplicacao(c);
}

// Expects m_lock to be held already, as responder() does.
std::optional<RespostaFalsa> EquipamentoFirmwareFalso::aplicacao(const ComandoRecebido& c)
{
    const Bytes& p = c.Parametros;
    if (c.Formato == 1 && c.Codigo == 1) {
        return com(Campos().zstr(m_atualizado ? VersaoNova : Versao).b);
    }
    if (c.Formato == 1 && c.Codigo == 3) return com(CargaIdentificacao(m_dispositivo->Serie, m_modelo));
    if (c.Formato == 1 && c.Codigo == 4) {
        const Mac mac{0x02, 0, 0, 0, 0, 0x20};
        return com(Campos()
                       .raw(ByteSpan(mac.data(), mac.size()))
                       .ip("10.1.0.20")
                       .ip("255.255.255.0")
                       .raw(ByteSpan(m_servidorMAC.data(), m_servidorMAC.size()))
                       .raw(m_servidorIP)
                       .ip("10.1.0.254")
                       .b);
    }
    // The fields used end at byte 20: IP at 8 to 11, MAC at 12 to 17, index at 18 and 19. A
    // shorter command falls through to the default answer.
    if (c.Formato == 4 && c.Codigo == 2 && p.size() >= 20) {
        ServidorRecebido s;
        s.IP.assign(p.begin() + 8, p.begin() + 12);
        std::copy(p.begin() + 12, p.begin() + 18, s.MAC.begin());
        s.Indice = u16(p, 18);
        m_servidores.push_back(s);
        // Every server is recorded, but only index 0 replaces the one reported by format 1, code
        // 4.
        if (s.Indice == 0) {
            m_servidorIP = s.IP;
            m_servidorMAC = s.MAC;
        }
        return com({});
    }
    if (c.Formato == 5 && c.Codigo == 11) {
        // Writing an unknown number creates it with zeros, so value 5 with flag 1 gives the pair 0
        // and 5. Any other flag writes the current value and leaves the default alone.
        auto& config = m_configuracoes[u16(p, 0)];
        (u16(p, 4) == 1 ? config.second : config.first) = u16(p, 2);
        return com({});
    }
    if (c.Formato == 5 && c.Codigo == 12) {
        // Uses find() because the index operator would create the entry, and the number would then
        // no longer read as unknown.
        const auto it = m_configuracoes.find(u16(p, 0));
        if (it == m_configuracoes.end()) return com({}, 1);
        return com(Campos().u16(it->second.first).u16(it->second.second).b);
    }
    if (c.Formato == 5 && c.Codigo == 15) {
        // Only item 4 tells the firmware before the update from the one after it.
        const std::uint16_t valor = u16(p, 0) == 4 ? (m_atualizado ? Status4Depois : Status4Antes) : 0x1000;
        return com(Campos().u16(valor).b);
    }
    if (c.Formato == 5 && c.Codigo == 17) {
        // Answers, then restarts into its boot loader.
        m_bootLoader = true;
        return com({});
    }
    // Format 10 belongs to the boot loader, so the running application leaves it unanswered.
    if (c.Formato == 10) return std::nullopt;
    return m_dispositivo->RespostaPadrao(c);
}

std::optional<RespostaFalsa> EquipamentoFirmwareFalso::bootLoader(const ComandoRecebido& c)
{
    if (c.Formato != 10) return std::nullopt;  // the application is not running
    RespostaFalsa r;
    switch (c.Codigo) {
    case 7:
        r.Codigo = 8;
        r.Carga = CargaIdentificacao(m_dispositivo->Serie, m_modelo, false);
        return r;
    case 1:
    case 3: {
        // A refused block is not stored, and m_recusou remembers it for the closing command.
        if (RecusarBlocos) {
            m_recusou = true;
            r.Codigo = 12;
            return r;
        }
        // Code 1 starts a transfer and code 3 continues it. Codes 1, 3, 3 are answered with 1, 2,
        // 3, and a new code 1 is answered with 1 again, while m_blocos keeps the blocks of the
        // earlier attempt.
        if (c.Codigo == 1) m_proximoBloco = 0;
        Bytes bloco(c.Parametros.begin(), c.Parametros.end());
        m_blocos.push_back(std::move(bloco));
        ++m_proximoBloco;
        r.Codigo = 2;
        r.Carga = Campos().u16(m_proximoBloco).b;
        return r;
    }
    case 5:
        if (IgnorarEncerrar) return std::nullopt;
        m_bootLoader = false;
        // One refused block is enough to keep the old version, but an update that already
        // succeeded is not undone.
        m_atualizado = m_atualizado || !m_recusou;
        return r;
    default:
        return std::nullopt;
    }
}

std::vector<std::string> Escritas(EquipamentoFirmwareFalso& equipamento)
{
    std::vector<std::string> r;
    for (const ComandoRecebido& c : equipamento.Dispositivo().Recebidos()) {
        const Bytes& p = c.Parametros;
        if (c.Formato == 4 && c.Codigo == 2 && p.size() >= 20) {
            r.push_back(Format("servidor %d.%d.%d.%d #%d", {unsigned{p[8]}, unsigned{p[9]}, unsigned{p[10]},
                                                            unsigned{p[11]}, unsigned{u16(p, 18)}}));
        } else if (c.Formato == 5 && c.Codigo == 11 && p.size() >= 6) {
            r.push_back(Format("config %d = %d%s", {unsigned{u16(p, 0)}, unsigned{u16(p, 2)},
                                                    u16(p, 4) == FLAG_PERMANENTE ? " permanente" : ""}));
        }
    }
    return r;
}

}  // namespace zeda::teste
