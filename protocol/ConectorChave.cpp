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

void TConectorVTR1::iniciarChaveIncerta(const Chave& nova)
{
    std::unique_lock<std::shared_mutex> g(m_chaveLock);
    if (m_comunicador == nullptr || m_chaveAtual == nullptr) throw EComunicadorVTR1("Comunicação interrompida.");
    m_chaveAnterior = std::make_unique<TDateFormatBuilder>(ByteSpan(m_chaveAtual->ObterChave()));
    // The shared object serves every connector without a key: the new key
    // goes into this connector's own object.
    if (!m_chavePrivada) m_chavePrivada = std::make_unique<TDateFormatBuilder>();
    m_chavePrivada->DefinirChave(ByteSpan(nova.data(), nova.size()));
    m_chaveAtual = m_chavePrivada.get();
    // The first transmission goes under the key the device holds for sure.
    m_envioIncerto = 0;
    m_chaveProvada = 0;
}

void TConectorVTR1::encerrarChaveIncerta(bool nova, const ChaveGuardada& guardada)
{
    {
        std::unique_lock<std::shared_mutex> g(m_chaveLock);
        m_chaveAnterior.reset();
    }
    if (!nova) restaurarChave(guardada);
}

void TConectorVTR1::abrirComAsDuasChaves(Bytes& datagrama) const
{
    const auto tomada = [&](const Bytes& aberto) {
        try {
            return m_fila.Aceitaria(TRespostaVTR1(aberto, IP()));
        } catch (const std::exception&) {
            return false;  // noise: a datagram opened under the other key
        }
    };
    Bytes outra = datagrama;
    AbrirDatagrama(datagrama, *m_chaveAtual);
    if (tomada(datagrama)) {
        m_chaveProvada = 1;
        return;
    }
    AbrirDatagrama(outra, *m_chaveAnterior);
    if (tomada(outra)) {
        m_chaveProvada = 2;
        datagrama = std::move(outra);
    }
}

// The device answers the change under the new key, but until some answer
// comes nothing tells whether the command was lost on its way (the device
// still holds the old key) or its answer was (it holds the new one). So the
// command and the synchronisations it needs go out under both keys in turn,
// and when the exchange fails one more synchronisation under both asks the
// device which key it holds; the connector keeps that one.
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
    std::unique_lock<std::recursive_mutex> comando(m_lockComando);
    const ChaveGuardada guardada = guardarChave();
    iniciarChaveIncerta(nova);
    try {
        Executar(std::move(cmd));
    } catch (const EComunicadorVTR1&) {
        bool comNova = false;
        try {
            m_chaveProvada = 0;
            Sincronizar(5, CODIGO_CHAVE);
            comNova = m_chaveProvada == 1;
        } catch (const EComunicadorVTR1&) {
            // No word from the device: it most likely still holds the old key.
        }
        encerrarChaveIncerta(comNova, guardada);
        if (comNova) return;  // the change took; only its answer was lost
        throw;
    } catch (...) {
        encerrarChaveIncerta(false, guardada);
        throw;
    }
    encerrarChaveIncerta(true, guardada);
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
