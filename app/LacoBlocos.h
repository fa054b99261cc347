#pragma once

// The block loop of a firmware update through the boot loader: sends the
// file's 128-byte blocks in the order the boot loader asks for them, resends
// on silence or refusal within limits, and turns the boot loader's verdicts
// into the result codes of CodigosAtualizacao.h.
//
// The loop talks to the boot loader through ICanalBlocos, so the connector's
// boot-loader connection drives it in the firmware worker and a scripted
// channel drives it in tests. Runs on the calling thread; the channel is used
// from that thread only.

#include "protocol/TConectorBootLoader.h"
#include "protocol/wire/Codec.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>

namespace zeda {

class ICanalBlocos {
public:
    virtual ~ICanalBlocos() = default;

    // Sends one block (code 1 for the first block, else 3) and returns the
    // boot loader's verdict. Throws EComunicadorVTR1 when no answer came.
    virtual TResultadoBloco EnviarBloco(bool primeiro, ByteSpan bloco) = 0;
    // The boot loader's next answer without sending anything; nothing when
    // none came within its short wait.
    virtual std::optional<TResultadoBloco> LerResposta() = 0;
    // Tells the boot loader to start the application; never fails.
    virtual void Encerrar() = 0;

protected:
    ICanalBlocos() = default;
    ICanalBlocos(const ICanalBlocos&) = default;
    ICanalBlocos& operator=(const ICanalBlocos&) = default;
};

struct AcompanhamentoBlocos {
    // (number of blocks, block about to be sent); may be empty.
    std::function<void(int maximo, int posicao)> Progresso;
    // Polled after every pass; true ends the loop with ERRO_DESCONHECIDO.
    std::function<bool()> DeveParar;
};

// Sends the whole blocks of the first `tamanho` bytes of `arquivo` (a short
// tail is never sent) and returns ERRO_OK or a negative ERRO_ code. A file
// without one whole block gives ERRO_ARQUIVOCORROMPIDO with nothing sent.
int LacoBlocos(ICanalBlocos& canal, std::istream& arquivo, std::uint64_t tamanho,
               const AcompanhamentoBlocos& acompanhamento);

// Limits of the loop.
inline constexpr int LACO_MAXIMO_EXCECOES = 10;       // failed exchanges in a row tolerated
inline constexpr int LACO_MAXIMO_REPETICOES = 100;    // answers naming the same block again
inline constexpr int LACO_MAXIMO_NAO_ENTENDIDOS = 5;  // answers not understood in a row

}  // namespace zeda
