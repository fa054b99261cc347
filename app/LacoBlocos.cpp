#include "app/LacoBlocos.h"

#include "app/CodigosAtualizacao.h"
#include "protocol/wire/EComunicadorVTR1.h"

#include <array>

namespace zeda {

namespace {

// The loop's state between passes.
struct Estado {
    std::uint32_t numeroBlocos = 0;
    std::uint32_t bloco = 0;  // the block being sent
    int repeticoes = 0;
    int naoEntendidos = 0;
    int excecoes = 0;
    bool alemDoFim = false;
    TResultadoBloco veredito{BOOT_ACEITO, 0};
};

// Outcome of one step of a pass: go on, or end the loop with a code.
struct Passo {
    bool fim = false;
    int codigo = ERRO_OK;
    bool repetir = false;  // the exchange failed: the same block goes again
};

Passo terminar(int codigo)
{
    return Passo{true, codigo, false};
}

bool lerBloco(std::istream& arquivo, std::uint32_t bloco, std::array<std::uint8_t, TAMANHO_BLOCO_BOOT>& dados)
{
    arquivo.clear();
    arquivo.seekg(static_cast<std::streamoff>(bloco) * static_cast<std::streamoff>(TAMANHO_BLOCO_BOOT));
    arquivo.read(reinterpret_cast<char*>(dados.data()), static_cast<std::streamsize>(dados.size()));
    return arquivo.gcount() == static_cast<std::streamsize>(dados.size());
}

Passo enviarPasso(ICanalBlocos& canal, std::istream& arquivo, Estado& e, const AcompanhamentoBlocos& a)
{
    if (e.bloco >= e.numeroBlocos) {
        // Every block has gone: the first such pass only notes it; the next
        // ones listen for the boot loader's last word.
        if (!e.alemDoFim) {
            e.alemDoFim = true;
            return {};
        }
        const std::optional<TResultadoBloco> resposta = canal.LerResposta();
        // After its last accepted block the device restarts and may say nothing.
        if (!resposta) return terminar(ERRO_OK);
        e.veredito = *resposta;
        if (e.veredito.Resultado == BOOT_NAO_ENTENDIDO) {
            if (e.bloco != e.numeroBlocos) return terminar(ERRO_ARQUIVOCORROMPIDO);
            e.veredito.Resultado = BOOT_CONCLUIDO;
        }
        return {};
    }
    if (a.Progresso) a.Progresso(static_cast<int>(e.numeroBlocos), static_cast<int>(e.bloco));
    std::array<std::uint8_t, TAMANHO_BLOCO_BOOT> dados{};
    if (!lerBloco(arquivo, e.bloco, dados)) {
        if (e.bloco != 0) canal.Encerrar();
        return terminar(ERRO_ARQUIVOCORROMPIDO);
    }
    try {
        e.veredito = canal.EnviarBloco(e.bloco == 0, ByteSpan(dados.data(), dados.size()));
        e.excecoes = 0;
    } catch (const EComunicadorVTR1&) {
        if (++e.excecoes > LACO_MAXIMO_EXCECOES) {
            canal.Encerrar();
            return terminar(ERRO_TIMEOUT);
        }
        Passo repetir;
        repetir.repetir = true;
        return repetir;
    }
    return {};
}

Passo avaliarVeredito(ICanalBlocos& canal, Estado& e)
{
    switch (e.veredito.Resultado) {
    case BOOT_CONCLUIDO:
        return terminar(ERRO_OK);
    case BOOT_ABORTADO:
        canal.Encerrar();
        return terminar(ERRO_ABORTOREMOTO);
    case BOOT_RECUSADO:
        canal.Encerrar();
        return terminar(e.bloco == 0 ? ERRO_ARQUIVOIMPROPRIO : ERRO_ARQUIVOCORROMPIDO);
    default:
        if (++e.naoEntendidos >= LACO_MAXIMO_NAO_ENTENDIDOS) {
            canal.Encerrar();
            return terminar(ERRO_COMUNICACAO);
        }
        return {};  // the same block goes again
    }
}

Passo verificarProgresso(ICanalBlocos& canal, Estado& e)
{
    if (e.veredito.Resultado != BOOT_ACEITO) return avaliarVeredito(canal, e);
    e.naoEntendidos = 0;
    if (e.veredito.Proximo == e.bloco) {
        if (++e.repeticoes >= LACO_MAXIMO_REPETICOES) {
            canal.Encerrar();
            return terminar(ERRO_COMUNICACAO);
        }
    } else {
        e.bloco = e.veredito.Proximo;
        e.repeticoes = 0;
    }
    return {};
}

}  // namespace

int LacoBlocos(ICanalBlocos& canal, std::istream& arquivo, std::uint64_t tamanho,
               const AcompanhamentoBlocos& acompanhamento)
{
    Estado e;
    e.numeroBlocos = static_cast<std::uint32_t>(tamanho / TAMANHO_BLOCO_BOOT);
    // Without a whole block there is nothing the boot loader could take, and
    // saying nothing would end the loop as a success.
    if (e.numeroBlocos == 0) return ERRO_ARQUIVOCORROMPIDO;
    for (;;) {
        const Passo envio = enviarPasso(canal, arquivo, e, acompanhamento);
        if (envio.fim) return envio.codigo;
        if (!envio.repetir) {
            const Passo verificacao = verificarProgresso(canal, e);
            if (verificacao.fim) return verificacao.codigo;
        }
        if (acompanhamento.DeveParar && acompanhamento.DeveParar()) return ERRO_DESCONHECIDO;
    }
}

}  // namespace zeda
