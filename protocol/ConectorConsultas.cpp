// The clear queries (version, serial number, identification, network
// settings), the status word and the derived queries with their caches: model,
// version, display kind, operating mode and the capability predicates.

#include "protocol/TConectorVTR1.h"

#include <algorithm>

namespace zeda {

namespace {

constexpr std::uint16_t MAIOR_MODELO = 8;
constexpr int CODIGO_STATUS = 15;
// How long MudarModo watches the device settle into the mode asked for.
constexpr std::int64_t ESPERA_MODO_MS = 500;

// Equality counts as not below, so every limit used with this helper is the first version that
// qualifies.
bool versaoAbaixo(const std::string& versao, std::string_view limite)
{
    return CompararVersao(versao, limite) < 0;
}

}  // namespace

std::string TConectorVTR1::LerVersao()
{
    ExigirIniciado();
    RespostaPtr r = EnviarComando(std::make_unique<TComandoVTR1>(1, 1));
    std::string versao = r->LerTexto();
    // The lock is taken only after the round trip, and a direct call also refreshes the text that
    // Versao returns.
    std::lock_guard<std::mutex> g(m_cacheLock);
    m_versao.texto = versao;
    return versao;
}

std::string TConectorVTR1::LerNumSerie()
{
    ExigirIniciado();
    RespostaPtr r = EnviarComando(std::make_unique<TComandoVTR1>(2, 1));
    const Bytes b = r->LerVetorBytes(8);
    NumSerie serie{};
    std::copy(b.begin(), b.end(), serie.begin());
    return SerieParaTexto(serie);
}

InfoEquipamento TConectorVTR1::LerInformacoes()
{
    RespostaPtr r = EnviarComando(std::make_unique<TComandoVTR1>(3, 1));
    return LerInfoEquipamento(*r, true);
}

ConfigIP TConectorVTR1::LerConfigIP()
{
    RespostaPtr r = EnviarComando(std::make_unique<TComandoVTR1>(4, 1));
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function that parses the answer.
    return zeda::LerConfigIP(*r, true);
}

std::uint16_t TConectorVTR1::LerStatus(std::uint16_t numero, std::uint16_t mascara)
{
    ComandoPtr cmd = NovoComando(CODIGO_STATUS);
    cmd->AdicionarWord(numero);
    cmd->AdicionarWord(mascara);
    RespostaPtr r = EnviarComando(std::move(cmd));
    return r->LerU16();
}

// ---- Derived queries ----

std::uint8_t TConectorVTR1::ModeloEquipamento()
{
    {
        // The lock covers only the lookup, not the query that follows. Two threads may therefore
        // both ask the device on a first call, and each stores what it read.
        std::lock_guard<std::mutex> g(m_cacheLock);
        if (m_modelo) return *m_modelo;
    }
    const std::uint16_t modelo = LerInformacoes().Modelo;
    // The range is tested on the full word, before the narrowing: 257 would otherwise be cached as
    // model 1. A model outside 1 to 8 gives 0 and is not cached, so the next call asks again.
    if (modelo < 1 || modelo > MAIOR_MODELO) return 0;
    std::lock_guard<std::mutex> g(m_cacheLock);
    m_modelo = static_cast<std::uint8_t>(modelo);
    return *m_modelo;
}

std::string TConectorVTR1::Versao()
{
    {
        // This block must end before LerVersao runs, since that method takes the same
        // non-recursive mutex. An empty text counts as not yet read.
        std::lock_guard<std::mutex> g(m_cacheLock);
        if (!m_versao.texto.empty()) return m_versao.texto;
    }
    return LerVersao();
}

int TConectorVTR1::TipoDisplay()
{
    const std::string versao = Versao();
    if (versaoAbaixo(versao, "1.00.05")) return 0;
    // A negative value means that status word 2 has not been read. Any word from the device is
    // stored as 0 to 65535, so it cannot be mistaken for that mark.
    std::int32_t status2 = Status2Cache();
    if (status2 < 0) {
        const std::uint16_t lido2 = LerStatus(2, 0);
        {
            std::lock_guard<std::mutex> g(m_cacheLock);
            m_versao.status2 = lido2;
        }
        status2 = lido2;
        if (!versaoAbaixo(versao, "1.00.37f1")) {
            const std::uint16_t lido3 = LerStatus(3, 0);
            std::lock_guard<std::mutex> g(m_cacheLock);
            // The low byte goes first: 0x1234 is kept as {0x34, 0x12}.
            m_versao.status3 = {static_cast<std::uint8_t>(lido3 & 0xFF), static_cast<std::uint8_t>(lido3 >> 8)};
        }
    }
    // Bit 0x10 counts only when bit 0x02 is set: 0x10 gives 1, 0x02 gives 2 and 0x12 gives 3.
    if ((status2 & 0x02) == 0) return 1;
    return (status2 & 0x10) != 0 ? 3 : 2;
}

std::int32_t TConectorVTR1::Status2Cache() const
{
    std::lock_guard<std::mutex> g(m_cacheLock);
    return m_versao.status2;
}

std::array<std::uint8_t, 2> TConectorVTR1::Status3Cache() const
{
    std::lock_guard<std::mutex> g(m_cacheLock);
    return m_versao.status3;
}

int TConectorVTR1::ModoOperacao()
{
    const std::uint16_t v = LerStatus(1, 0);
    // The top four bits pick the mode, and the results are the indices MudarModo accepts: 0x0005
    // gives 1, 0x1000 gives 0, 0x2000 gives 2 and 0x4000 throws.
    if (v < 0x1000) return 1;
    switch (v >> 12) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        throw EComunicadorVTR1("Unknown mode");
    }
}

// An index outside 0 to 3 is ignored without sending anything. A normal return does not prove that
// the mode was reached, because the watch below simply ends when its time runs out.
void TConectorVTR1::MudarModo(int indice)
{
    static constexpr std::uint16_t VALORES[] = {MODO_ON_LINE, MODO_OFF_LINE, MODO_INDICE_2, MODO_INDICE_3};
    if (indice < 0 || indice > 3) return;
    AlterarModo(VALORES[indice]);
    const std::int64_t inicio = m_relogio->AgoraMs();
    // The device takes a moment to switch; each read is a round trip, so the
    // loop needs no pause of its own.
    while (ModoOperacao() != indice && m_relogio->AgoraMs() - inicio < ESPERA_MODO_MS) {
    }
}

bool TConectorVTR1::PodeRedetectarLeitores()
{
    // The version is asked for only when the model matches, which saves a possible round trip. An
    // unrecognised model comes back as 0 and yields false.
    return ModeloEquipamento() == 1 && !versaoAbaixo(Versao(), "1.00.32r");
}

bool TConectorVTR1::PodeResetDisplay()
{
    const std::uint8_t modelo = ModeloEquipamento();
    if (modelo == 8) return true;
    if (modelo == 5 || modelo == 7) return !versaoAbaixo(Versao(), "1.00.37d7");
    if (modelo == 1) return !versaoAbaixo(Versao(), "1.00.34x");
    return false;
}

}  // namespace zeda
