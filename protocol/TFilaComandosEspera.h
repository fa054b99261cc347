#pragma once

// Commands waiting for their answers, and the rule that matches an answer to
// one. The queue may be used from any thread (the sender waits, the listener
// delivers); an item's fields are read and written under the queue's lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "protocol/wire/TRespostaVTR1.h"

namespace zeda {

class TItemEspera {
public:
    TItemEspera(std::uint8_t formato, std::uint64_t idEsperado) : Formato(formato), IdEsperado(idEsperado) {}

    std::uint8_t Formato;
    std::uint64_t IdEsperado;  // for format 10: the command's code
    std::uint32_t Bloco = 0;   // block number of a boot-loader exchange
    RespostaPtr Resposta;

    // Takes the answer when it answers this command: same command format and
    // the expected identifier, or for the boot loader the code rule. Leaves `r`
    // untouched otherwise.
    bool Aceitar(RespostaPtr& r);
    // The same test, taking nothing.
    bool Aceitaria(const TRespostaVTR1& r) const;
};

class TFilaComandosEspera {
public:
    std::shared_ptr<TItemEspera> Aguardar(std::uint8_t formato, std::uint64_t idEsperado);
    void Retirar(const std::shared_ptr<TItemEspera>& item);
    // Offers the answer to each item in order; the first that accepts keeps it
    // and leaves the queue. False (and `r` untouched) when none accepts.
    bool Entregar(RespostaPtr& r);
    // Whether some item would take the answer (nothing is delivered).
    bool Aceitaria(const TRespostaVTR1& r) const;

    bool Respondido(const TItemEspera& item) const;
    RespostaPtr TirarResposta(TItemEspera& item);
    void AtualizarId(TItemEspera& item, std::uint64_t idEsperado);
    std::size_t Tamanho() const;

private:
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<TItemEspera>> m_itens;
};

}  // namespace zeda
