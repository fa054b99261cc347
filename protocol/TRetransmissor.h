#pragma once

// The retransmission schedule of one exchange: how many transmissions, and how
// long each waits for the answer (doubling from 50 ms). Used by one thread.

#include <cstdint>

#include "protocol/Relogio.h"

namespace zeda {

class TRetransmissor {
public:
    explicit TRetransmissor(IRelogio& relogio, int dica = 0) : Dica(dica), m_relogio(relogio) {}

    int Fator = 2;
    int Dica;
    int Prazo = 50;
    int Tentativas = 0;
    int TentativasRestantes = 0;
    std::int64_t PrimeiroEnvio = 0;
    std::int64_t UltimoEnvio = 0;
    int TempoMedido = 0;

    // Sizes the schedule for a budget in ms (0 = 1000). A starting hint above
    // 50 ms starts with a longer wait and fewer attempts; at least one attempt
    // always remains.
    void Configurar(int orcamento);
    void MarcarEnvio();
    bool DentroDoPrazo() const;
    // When the current attempt's wait ends.
    std::int64_t FimDoPrazo() const { return UltimoEnvio + Prazo; }
    void Falhou();
    // The sum of the waits of a schedule for `orcamento` with no hint.
    static int EsperaCompleta(int orcamento);
    // Adds attempts until the waits left add up to at least `ms`: a hint
    // from one slow step must not leave a single short wait.
    void GarantirEspera(int ms);
    void RegistrarResposta();
    int TentativasUsadas() const { return Tentativas - TentativasRestantes; }
    bool TemTentativas() const { return TentativasRestantes > 0; }

private:
    IRelogio& m_relogio;
};

}  // namespace zeda
