#include "protocol/TRetransmissor.h"

#include <algorithm>

namespace zeda {

namespace {
constexpr int PRAZO_INICIAL = 50;
constexpr int ORCAMENTO_PADRAO = 1000;
}  // namespace

void TRetransmissor::Configurar(int orcamento)
{
    if (orcamento == 0) orcamento = ORCAMENTO_PADRAO;
    int soma = 0;
    int passo = PRAZO_INICIAL;
    int contagem = 0;
    for (;;) {
        soma += passo;
        if (soma >= orcamento) break;
        ++contagem;
        passo *= Fator;
    }
    Tentativas = contagem;
    Prazo = PRAZO_INICIAL;
    while (Prazo < Dica) {
        Prazo *= Fator;
        --Tentativas;
    }
    // A hint taken under a larger budget may use up every attempt; the
    // exchange still gets one transmission.
    Tentativas = std::max(Tentativas, 1);
    TentativasRestantes = Tentativas;
}

void TRetransmissor::MarcarEnvio()
{
    UltimoEnvio = m_relogio.AgoraMs();
    if (TentativasUsadas() == 0) PrimeiroEnvio = UltimoEnvio;
}

bool TRetransmissor::DentroDoPrazo() const
{
    return m_relogio.AgoraMs() - UltimoEnvio < Prazo;
}

void TRetransmissor::Falhou()
{
    if (TentativasRestantes >= 1) {
        --TentativasRestantes;
        Prazo *= Fator;
    }
}

int TRetransmissor::EsperaCompleta(int orcamento)
{
    TRetransmissor agenda(*RelogioSistema());
    agenda.Configurar(orcamento);
    int soma = 0;
    for (int i = 0, p = agenda.Prazo; i < agenda.Tentativas; ++i, p *= agenda.Fator)
        soma += p;
    return soma;
}

void TRetransmissor::GarantirEspera(int ms)
{
    long long soma = 0;
    long long p = Prazo;
    for (int i = 0; i < TentativasRestantes; ++i, p *= Fator)
        soma += p;
    while (soma < ms) {
        soma += p;
        p *= Fator;
        ++Tentativas;
        ++TentativasRestantes;
    }
}

void TRetransmissor::RegistrarResposta()
{
    // Measured from the latest transmission: counted from the first, a lost
    // datagram would pass for a slow device, and the next schedules would
    // start with a long wait and as few as one attempt, so a network that
    // loses a datagram now and then would make commands fail.
    const std::int64_t medido = m_relogio.AgoraMs() - UltimoEnvio;
    TempoMedido = static_cast<int>(std::min<std::int64_t>(medido, Prazo - 1));
}

}  // namespace zeda
