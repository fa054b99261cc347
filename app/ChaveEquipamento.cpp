/*
 * Decides from model code and version text what a device supports, finds which key it answers
 * under, and changes that key. Probing and changing share one test, a serial read whose result
 * feeds a version read, and both work through the caller's connector, whose key they may leave
 * changed.
 */
#include "app/ChaveEquipamento.h"

#include "app/RegistroDriver.h"
#include "protocol/TConectorVTR1.h"

namespace zeda {

namespace {

constexpr int TEMPO_SONDA_PADRAO = 200;
constexpr int TEMPO_SONDA_SENHA = 5000;

bool responde(TConectorVTR1& conector)
{
    try {
        // Both round trips must succeed; only EComunicadorVTR1 becomes false, and other exceptions
        // reach the caller.
        conector.LerVersaoPorNumSerie(conector.LerNumSerie());
        return true;
    } catch (const EComunicadorVTR1&) {
        return false;
    }
}

// Puts the connector's time budget back whatever happens.
class TempoGuardado {
public:
    explicit TempoGuardado(TConectorVTR1& conector) : m_conector(conector), m_tempo(conector.Timeout()) {}
    ~TempoGuardado() { m_conector.DefinirTimeout(m_tempo); }
    TempoGuardado(const TempoGuardado&) = delete;
    TempoGuardado& operator=(const TempoGuardado&) = delete;

private:
    TConectorVTR1& m_conector;
    int m_tempo;
};

}  // namespace

bool ChaveSuportada(int modelo, std::string_view versao)
{
    // Drops the high bit, so 0x81 is treated as model 1.
    const int codigo = modelo & 0x7F;
    if (codigo == 3) return false;
    return !(codigo == 1 && versao < std::string_view("1.00.30"));
}

bool PodeReiniciarEquipamento(int modelo, std::string_view versao)
{
    const int codigo = modelo & 0x7F;
    // Text order puts a prefix first, so "1.00.37" is below "1.00.37h0" and is refused.
    return (codigo == 4 || codigo == 5 || codigo == 7 || codigo == 8) && versao >= std::string_view("1.00.37h0");
}

ResultadoSonda SondarChave(TConectorVTR1& conector, const std::optional<Chave>& chaveSenha)
{
    const TempoGuardado guardado(conector);
    // With a password the count goes 2, 1, 0 after one probe per key; without one, the factory key
    // is probed twice.
    for (int tentativas = 2; tentativas > 0;) {
        conector.DefinirTimeout(TEMPO_SONDA_PADRAO);
        conector.DefinirChaveConector(ByteSpan());
        if (responde(conector)) return ResultadoSonda::ChavePadrao;
        --tentativas;
        if (!chaveSenha) continue;
        conector.DefinirChaveConector(ByteSpan(chaveSenha->data(), chaveSenha->size()));
        conector.DefinirTimeout(TEMPO_SONDA_SENHA);
        if (responde(conector)) return ResultadoSonda::ChaveSenha;
        --tentativas;
    }
    return ResultadoSonda::OutraChave;
}

void TrocarChaveEquipamento(TConectorVTR1& conector, std::string_view senhaUtf8)
{
    // Derived outside the try, so a rejected password keeps its own exception type and message.
    const Chave chave = senhaUtf8.empty() ? CHAVE_PADRAO : DerivarChaveSenha(senhaUtf8);
    try {
        conector.AlterarChave(ByteSpan(chave.data(), chave.size()));
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            if (responde(conector)) break;
        }
        if (!senhaUtf8.empty()) DefinirSenhaEquipamento(senhaUtf8);
        conector.ConfirmarChave();
    } catch (const EComunicadorVTR1& e) {
        throw EComunicadorVTR1(std::string("Erro ao tentar alterar chave: NÃO foi trocada: ") + e.what());
    }
}

}  // namespace zeda
