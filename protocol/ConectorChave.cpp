// Changing the device's encryption key: the new key is sent under the old one
// and the device answers under the new one, so the connector switches keys
// between the transmission and the answer, and goes back if no answer comes.

#include "protocol/TConectorVTR1.h"

#include "protocol/TComunicadorVTR1.h"

#include <algorithm>

namespace zeda {

namespace {

constexpr int CODIGO_CHAVE = 23;
constexpr std::uint16_t CHAVE_ALTERAR = 1;
constexpr std::uint16_t CHAVE_CONFIRMAR = 2;
// Its keys travel by the file-transfer channel.
constexpr std::uint8_t MODELO_CHAVE_POR_TRANSFERENCIA = 3;

ComandoPtr comandoChave(std::uint16_t operacao, const Chave& chave)
{
    ComandoPtr cmd = TConectorVTR1::NovoComando(CODIGO_CHAVE);
    cmd->AdicionarWord(operacao);
    cmd->AdicionarWord(1);
    cmd->AdicionarBytes(ByteSpan(chave.data(), chave.size()));
    return cmd;
}

}  // namespace

bool TConectorVTR1::chavePorTransferencia()
{
    return ModeloEquipamento() == MODELO_CHAVE_POR_TRANSFERENCIA;
}

TConectorVTR1::ChaveGuardada TConectorVTR1::guardarChave() const
{
    std::shared_lock<std::shared_mutex> g(m_chaveLock);
    ChaveGuardada guardada;
    if (m_chaveAtual != nullptr) guardada.chave = m_chaveAtual->ObterChave();
    guardada.privada = m_chaveAtual != nullptr && m_chaveAtual == m_chavePrivada.get();
    return guardada;
}

void TConectorVTR1::restaurarChave(const ChaveGuardada& guardada)
{
    std::unique_lock<std::shared_mutex> g(m_chaveLock);
    // A send that failed before its first transmission left the key pending.
    m_chavePendente.reset();
    if (m_comunicador == nullptr) return;
    if (guardada.privada && m_chavePrivada) {
        m_chavePrivada->DefinirChave(ByteSpan(guardada.chave.data(), guardada.chave.size()));
        m_chaveAtual = m_chavePrivada.get();
    } else {
        m_chaveAtual = &m_comunicador->ChavePadrao();
        m_chavePrivada.reset();
    }
}

void TConectorVTR1::AlterarChave(ByteSpan chave)
{
    if (chave.size() != std::tuple_size_v<Chave>) throw EComunicadorVTR1("Invalid key");
    if (chavePorTransferencia()) {
        AlterarChaveTransferencia(chave);
        return;
    }
    // The synchronisation must travel under the old key, before the switch.
    if (!Sincronizado()) Sincronizar(5, CODIGO_CHAVE);

    Chave nova{};
    std::copy(chave.begin(), chave.end(), nova.begin());
    ComandoPtr cmd = comandoChave(CHAVE_ALTERAR, nova);
    const ChaveGuardada guardada = guardarChave();
    DefinirChavePendente(nova);
    try {
        Executar(std::move(cmd));
    } catch (...) {
        restaurarChave(guardada);
        throw;
    }
}

void TConectorVTR1::ConfirmarChave()
{
    if (chavePorTransferencia()) {
        const Chave atual = ChaveAtual();
        AlterarChaveTransferencia(ByteSpan(atual.data(), atual.size()));
        return;
    }
    Executar(comandoChave(CHAVE_CONFIRMAR, ChaveAtual()));
}

}  // namespace zeda
