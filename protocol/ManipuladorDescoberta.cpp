/*
 * Sorts each datagram by its leading 16-bit type, finds or creates the sender's record and lets
 * one of three handlers update it; a handler returning true makes Tratar hand back a copy. Clear
 * answers fill in version, identification and network data in any order, and the identification
 * also triggers the secured probe. RespostasRecebidas, RespondeuSeguro and Informado carry the
 * progress between calls, so a record can be completed by either a clear or a secured answer.
 * Rearmar opens a new round on the same records, while Limpar drops them.
 */
#include "protocol/ManipuladorDescoberta.h"

#include <algorithm>
#include <utility>

#include "protocol/wire/TComandoVTR1.h"
#include "protocol/wire/TRespostaVTR1.h"

namespace zeda {

namespace {

bool versaoAntiga(const std::string& versao)
{
    return CompararVersao(versao, VERSAO_SONDA_SEGURA) < 0;
}

// Opens secured answers when the shared object no longer holds the default
// key; created once for the process.
TDateFormatBuilder& chaveReserva()
{
    static TDateFormatBuilder chave;
    return chave;
}

constexpr std::uint16_t CODIGO_BOOT_INFO = 8;

}  // namespace

TManipuladorDescoberta::TManipuladorDescoberta(Acoes acoes) : m_acoes(std::move(acoes))
{
}

TComandoVTR1 TManipuladorDescoberta::Sonda(const std::array<std::uint8_t, 8>& serie)
{
    TComandoVTR1 cmd(3, 4);
    cmd.Pacote = 0;
    cmd.AdicionarBytes(ByteSpan(serie.data(), serie.size()));
    return cmd;
}

void TManipuladorDescoberta::Rearmar()
{
    // Only the reporting and probe flags are reset; received data and RespostasRecebidas stay. A
    // record that was complete can thus be reported again after a single clear answer, and its
    // next identification answer sends a new probe.
    for (TInfoColetorVTR1& r : m_registros) {
        r.Informado = false;
        r.RespondeuSeguro = false;
    }
}

bool TManipuladorDescoberta::Pendente(const TInfoColetorVTR1& r)
{
    if (r.EmBootLoader) return false;
    // With the three answers in (1 | 2 | 4 = 7), a device older than VERSAO_SONDA_SEGURA is done,
    // but one at 1.00.31 stays pending until RespondeuSeguro is set.
    return !(r.RespostasRecebidas == RESPOSTAS_COMPLETAS && (versaoAntiga(r.Versao) || r.RespondeuSeguro));
}

bool TManipuladorDescoberta::SemRespostaSegura(const TInfoColetorVTR1& r)
{
    return !r.EmBootLoader && !versaoAntiga(r.Versao) && !r.RespondeuSeguro;
}

void TManipuladorDescoberta::Limpar()
{
    // Both must be emptied together: m_indice stores positions in m_registros, and stale ones
    // would point past its end.
    m_registros.clear();
    m_indice.clear();
}

TInfoColetorVTR1& TManipuladorDescoberta::registro(const std::string& ip, std::uint16_t porta)
{
    std::string chave = ip;
    chave += ':';
    chave += std::to_string(porta);
    // The size before the push_back is the position the new record will take. Storing positions
    // rather than pointers keeps the index usable when the vector reallocates; the returned
    // reference, however, lasts only until another record is added.
    const auto [it, novo] = m_indice.try_emplace(std::move(chave), m_registros.size());
    if (!novo) return m_registros[it->second];
    TInfoColetorVTR1 registro;
    registro.EnderecoIP = ip;
    registro.Porta = porta;
    m_registros.push_back(std::move(registro));
    return m_registros.back();
}

std::vector<TInfoColetorVTR1> TManipuladorDescoberta::Tratar(ByteSpan dados, const std::string& ip, std::uint16_t porta,
                                                             bool continuo, const TDateFormatBuilder& chave)
{
    std::vector<TInfoColetorVTR1> relatar;
    if (dados.size() < 2) return relatar;
    const std::uint16_t tipo = LerU16LE(dados.data());
    // Only answers to discovery make a record; the console's own requests come
    // back to its socket and must not look like a device.
    bool informar = false;
    if (tipo == PACOTE_SEGURO && dados.size() > 2) {
        TInfoColetorVTR1& reg = registro(ip, porta);
        informar = tratarSeguro(reg, dados, ip, chave);
        if (informar) relatar.push_back(reg);
    } else if (tipo == PACOTE_RESPOSTA) {
        TRespostaVTR1 r(Bytes(dados.begin(), dados.end()), ip);
        // Checked before registro is called, so an invalid answer leaves no record behind.
        if (!r.Valida()) return relatar;
        TInfoColetorVTR1& reg = registro(ip, porta);
        if (tratarClaro(reg, r, ip, continuo)) relatar.push_back(reg);
    } else if (tipo == PACOTE_RESPOSTA_BOOT) {
        TRespostaVTR1 r(Bytes(dados.begin(), dados.end()), ip);
        if (!r.Valida() || r.Codigo != CODIGO_BOOT_INFO) return relatar;
        TInfoColetorVTR1& reg = registro(ip, porta);
        if (tratarBoot(reg, r, ip)) relatar.push_back(reg);
    }
    return relatar;
}

bool TManipuladorDescoberta::tratarSeguro(TInfoColetorVTR1& reg, ByteSpan dados, const std::string& ip,
                                          const TDateFormatBuilder& chave)
{
    if (reg.RespondeuSeguro) return false;
    const TDateFormatBuilder* abridor = &chave;
    // The answer is opened with the default key in either case: through the caller's object if it
    // still holds that key, otherwise through the reserve object.
    if (!chave.EhChavePadrao()) {
        chaveReserva().DefinirChave(ByteSpan(CHAVE_PADRAO.data(), CHAVE_PADRAO.size()));
        abridor = &chaveReserva();
    }
    // Opened in a private copy, since dados is only a view of the caller's bytes.
    Bytes aberto(dados.begin(), dados.end());
    AbrirDatagrama(aberto, *abridor);
    const TRespostaVTR1 r(std::move(aberto), ip);
    bool sucesso = true;
    if (r.Tipo == PACOTE_SEGURO && r.Subtipo == SUB_RESP_SERIE) {
        reg.RespondeuSeguro = true;
    } else if (r.Tipo == PACOTE_SEGURO && r.Subtipo == SUB_NOTIFICACAO) {
        // The device answers with a notification when the probe could not be
        // opened: it no longer uses the default key.
        reg.RespondeuSeguro = true;
        sucesso = false;
    }
    reg.ChavePadrao = reg.RespondeuSeguro && sucesso;
    // If clear answers are still due, the flags set above are kept and tratarClaro reports the
    // record when the last one arrives.
    if (reg.RespostasRecebidas != RESPOSTAS_COMPLETAS) return false;
    // Informado is not tested first, so a record that continuous discovery reported before its
    // secured answer is reported once more, now with ChavePadrao settled.
    reg.Informado = true;
    return true;
}

bool TManipuladorDescoberta::tratarClaro(TInfoColetorVTR1& reg, TRespostaVTR1& r, const std::string& ip, bool continuo)
{
    // A reported record ignores further clear answers until Rearmar.
    if (reg.Informado) return false;
    reg.EmBootLoader = false;
    switch (r.Codigo) {
    case 1:
        reg.Versao = r.LerTexto();
        reg.RespostasRecebidas |= RESPOSTA_VERSAO;
        break;
    case 3:
        // Read before the bit is set, so a short answer leaves the record
        // incomplete rather than complete with garbage.
        reg.Info = LerInfoEquipamento(r, true);
        reg.RespostasRecebidas |= RESPOSTA_IDENTIFICACAO;
        // Needs the serial number just read. It goes out whatever Versao holds, as the version
        // answer may come later, and is repeated on each identification answer until a secured one
        // arrives.
        if (!reg.RespondeuSeguro && m_acoes.EnviarSonda) m_acoes.EnviarSonda(ip, PORTA_COMANDOS, reg.Info.NumSerie);
        break;
    case 4:
        reg.Rede = LerConfigIP(r);
        reg.RespostasRecebidas |= RESPOSTA_REDE;
        break;
    default:
        break;
    }
    if (reg.RespostasRecebidas != RESPOSTAS_COMPLETAS) return false;
    // Outside continuous mode, a complete record at 1.00.31 without a secured answer returns false
    // here and is left for tratarSeguro to report.
    if (!(continuo || versaoAntiga(reg.Versao) || reg.RespondeuSeguro)) return false;
    reg.Informado = true;
    return true;
}

bool TManipuladorDescoberta::tratarBoot(TInfoColetorVTR1& reg, TRespostaVTR1& r, const std::string& ip)
{
    if (reg.Informado) return false;
    reg.Info = LerInfoEquipamento(r, false);
    reg.EmBootLoader = true;
    const Mac mac = m_acoes.ResolverMac ? m_acoes.ResolverMac(ip) : Mac{};
    // Fills the three bytes the boot loader omits with the first three of the MAC, or zeros when
    // no ResolverMac was given.
    std::copy_n(mac.begin(), reg.Info.Complemento.size(), reg.Info.Complemento.begin());
    // Reported at once, without waiting for the answers counted in RespostasRecebidas.
    reg.Informado = true;
    return true;
}

}  // namespace zeda
