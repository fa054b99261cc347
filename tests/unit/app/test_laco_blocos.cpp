/*
 * Drives LacoBlocos, which sends a firmware file to a boot loader in blocks of 128 bytes, against
 * a channel scripted by each test. The file is filled so that a block's bytes name its index; the
 * channel reads the index back, records the send and asks the test's function for the verdict.
 * That verdict also names the block wanted next, so the script steers the loop. The tests then
 * compare the result code with the blocks sent, the listening passes and the times the channel was
 * told to close.
 */
#include "app/LacoBlocos.h"

#include "app/CodigosAtualizacao.h"
#include "protocol/wire/EComunicadorVTR1.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zeda {
namespace {

// A file whose block k is 128 bytes of the value k, so the channel can tell
// which block it was given.
std::string arquivoDeBlocos(std::size_t tamanho)
{
    // The index is stored in one byte, so blocks can be told apart up to 256 of them; the tests
    // use at most 10.
    std::string bytes(tamanho, '\0');
    for (std::size_t i = 0; i < tamanho; ++i)
        bytes[i] = static_cast<char>(i / TAMANHO_BLOCO_BOOT);
    return bytes;
}

struct Envio {
    bool primeiro;
    int bloco;
};

// A boot loader played by the test: `responder` gets the block index and how
// many times that block has been sent before, and returns the verdict (or
// throws EComunicadorVTR1 for silence). After the last block, `ultimaPalavra`
// answers the listening passes.
class CanalRoteirizado final : public ICanalBlocos {
public:
    // By default each block is accepted and the following one is asked for.
    std::function<TResultadoBloco(int bloco, int vez)> responder = [](int bloco, int) {
        return TResultadoBloco{BOOT_ACEITO, static_cast<std::uint16_t>(bloco + 1)};
    };
    std::function<std::optional<TResultadoBloco>()> ultimaPalavra = [] { return std::nullopt; };

    TResultadoBloco EnviarBloco(bool primeiro, ByteSpan bloco) override
    {
        EXPECT_EQ(bloco.size(), TAMANHO_BLOCO_BOOT);
        const int indice = bloco[0];
        for (const std::uint8_t b : bloco)
            EXPECT_EQ(b, bloco[0]) << "a block is 128 bytes from one offset";
        envios.push_back({primeiro, indice});
        // The send was recorded just before, so it is already in the count; subtracting 1 makes
        // vez 0 for the first time a block arrives. A responder that throws still leaves its send
        // on record.
        return responder(indice, vezes(indice) - 1);
    }
    std::optional<TResultadoBloco> LerResposta() override
    {
        ++leituras;
        return ultimaPalavra();
    }
    void Encerrar() override { ++encerramentos; }

    int vezes(int bloco) const
    {
        int n = 0;
        for (const Envio& e : envios)
            n += e.bloco == bloco ? 1 : 0;
        return n;
    }

    std::vector<Envio> envios;
    int leituras = 0;
    int encerramentos = 0;
};

int executar(CanalRoteirizado& canal, std::size_t tamanho, std::function<bool()> deveParar = {},
             std::vector<std::pair<int, int>>* progresso = nullptr)
{
    std::istringstream arquivo(arquivoDeBlocos(tamanho));
    AcompanhamentoBlocos acompanhamento;
    acompanhamento.DeveParar = std::move(deveParar);
    // Without a list the callback stays unset, so most tests also run the loop with no progress or
    // stop function.
    if (progresso != nullptr)
        acompanhamento.Progresso = [progresso](int maximo, int posicao) { progresso->push_back({maximo, posicao}); };
    return LacoBlocos(canal, arquivo, tamanho, acompanhamento);
}

TEST(LacoBlocos, SendsEveryWholeBlockInOrderAndNeverTheShortTail)
{
    CanalRoteirizado canal;
    std::vector<std::pair<int, int>> progresso;
    EXPECT_EQ(executar(canal, 1000, {}, &progresso), ERRO_OK);

    ASSERT_EQ(canal.envios.size(), 7u);  // 1000 / 128: the last 104 bytes stay behind
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(canal.envios[k].bloco, k);
        EXPECT_EQ(canal.envios[k].primeiro, k == 0) << "only block 0 goes with the first-block code";
    }
    // The position is the index of a block, not a count of finished ones, so it ends at 6 with a
    // maximum of 7.
    EXPECT_EQ(progresso.front(), (std::pair<int, int>{7, 0}));
    EXPECT_EQ(progresso.back(), (std::pair<int, int>{7, 6}));
    // The device restarted after its last block and said nothing more.
    EXPECT_EQ(canal.leituras, 1);
    EXPECT_EQ(canal.encerramentos, 0);
}

TEST(LacoBlocos, FollowsTheBlockTheBootLoaderAsksFor)
{
    CanalRoteirizado canal;
    // After block 3 the boot loader goes back to block 0 once, then carries on.
    canal.responder = [](int bloco, int vez) {
        // Only the first answer to block 3 goes back; without the check on vez the loop would
        // circle from 0 to 3.
        if (bloco == 3 && vez == 0) return TResultadoBloco{BOOT_ACEITO, 0};
        return TResultadoBloco{BOOT_ACEITO, static_cast<std::uint16_t>(bloco + 1)};
    };
    EXPECT_EQ(executar(canal, 5 * 128), ERRO_OK);
    std::vector<int> ordem;
    for (const Envio& e : canal.envios)
        ordem.push_back(e.bloco);
    EXPECT_EQ(ordem, (std::vector<int>{0, 1, 2, 3, 0, 1, 2, 3, 4}));
    EXPECT_TRUE(canal.envios[4].primeiro) << "block 0 sent again still uses the first-block code";
}

TEST(LacoBlocos, VerdictsBecomeResultCodes)
{
    struct Caso {
        const char* nome;
        int blocoRecusa;  // the block that gets `veredito`
        int veredito;
        int esperado;
        int encerramentos;
        int envios;
    };
    // The same refusal means an unsuitable file at block 0 and a damaged one later on. The
    // failures close the channel once, whereas a device that finishes by itself is not told to
    // close. In the last row blocks 0 and 1 go out once each and block 2 as often as the limit
    // allows.
    const Caso casos[] = {
        {"block 0 refused: wrong file", 0, BOOT_RECUSADO, ERRO_ARQUIVOIMPROPRIO, 1, 1},
        {"later block refused: damaged file", 3, BOOT_RECUSADO, ERRO_ARQUIVOCORROMPIDO, 1, 4},
        {"device aborts", 2, BOOT_ABORTADO, ERRO_ABORTOREMOTO, 1, 3},
        {"device finishes early", 1, BOOT_CONCLUIDO, ERRO_OK, 0, 2},
        {"never understood", 2, BOOT_NAO_ENTENDIDO, ERRO_COMUNICACAO, 1, 2 + LACO_MAXIMO_NAO_ENTENDIDOS},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CanalRoteirizado canal;
        canal.responder = [&c](int bloco, int) {
            if (bloco == c.blocoRecusa) return TResultadoBloco{c.veredito, 0};
            return TResultadoBloco{BOOT_ACEITO, static_cast<std::uint16_t>(bloco + 1)};
        };
        EXPECT_EQ(executar(canal, 8 * 128), c.esperado);
        EXPECT_EQ(canal.encerramentos, c.encerramentos);
        EXPECT_EQ(static_cast<int>(canal.envios.size()), c.envios);
    }
}

TEST(LacoBlocos, AnswersNotUnderstoodAreForgivenBelowTheLimit)
{
    CanalRoteirizado canal;
    canal.responder = [](int bloco, int vez) {
        // vez counts from 0, so this gives one failure fewer than the limit, and the send that
        // reaches the limit is accepted.
        if (bloco == 1 && vez < LACO_MAXIMO_NAO_ENTENDIDOS - 1) return TResultadoBloco{BOOT_NAO_ENTENDIDO, 0};
        return TResultadoBloco{BOOT_ACEITO, static_cast<std::uint16_t>(bloco + 1)};
    };
    EXPECT_EQ(executar(canal, 3 * 128), ERRO_OK);
    EXPECT_EQ(canal.vezes(1), LACO_MAXIMO_NAO_ENTENDIDOS);
}

TEST(LacoBlocos, TheSameBlockAskedForAHundredTimesIsACommunicationError)
{
    CanalRoteirizado canal;
    canal.responder = [](int bloco, int) {
        // Block 2 is accepted but named again as the next one, so each answer is valid and only
        // the repetition limit can end the loop.
        return TResultadoBloco{BOOT_ACEITO, static_cast<std::uint16_t>(bloco == 2 ? 2 : bloco + 1)};
    };
    EXPECT_EQ(executar(canal, 6 * 128), ERRO_COMUNICACAO);
    EXPECT_EQ(canal.vezes(2), LACO_MAXIMO_REPETICOES);
    EXPECT_EQ(canal.vezes(3), 0);
    EXPECT_EQ(canal.encerramentos, 1);
}

TEST(LacoBlocos, SilenceIsToleratedTenTimesInARow)
{
    // The two values sit on either side of the boundary: as many silences as the limit are
    // survived, and one more ends in a timeout.
    for (const int falhas : {LACO_MAXIMO_EXCECOES, LACO_MAXIMO_EXCECOES + 1}) {
        SCOPED_TRACE(falhas);
        CanalRoteirizado canal;
        canal.responder = [falhas](int bloco, int vez) {
            // The exception plays the part of a device that does not answer; it is raised for
            // block 1 only, so the failures come in a row.
            if (bloco == 1 && vez < falhas) throw EComunicadorVTR1("Timeout (cmd 10, 3)");
            return TResultadoBloco{BOOT_ACEITO, static_cast<std::uint16_t>(bloco + 1)};
        };
        const int resultado = executar(canal, 3 * 128);
        if (falhas == LACO_MAXIMO_EXCECOES) {
            EXPECT_EQ(resultado, ERRO_OK);
            // The failed sends plus the one that got through.
            EXPECT_EQ(canal.vezes(1), falhas + 1);
        } else {
            EXPECT_EQ(resultado, ERRO_TIMEOUT);
            EXPECT_EQ(canal.vezes(2), 0);
            EXPECT_EQ(canal.encerramentos, 1);
        }
    }
}

TEST(LacoBlocos, TheLastWordAfterTheLastBlock)
{
    struct Caso {
        const char* nome;
        std::optional<TResultadoBloco> palavra;
        // Four blocks have indexes 0 to 3, so 4 is just past the end and 5 lies beyond it. An
        // answer not understood passes as success with 4 but means a damaged file with 5.
        std::uint16_t proximoDoUltimo;  // the next index the last block's acceptance names
        int esperado;
    };
    const Caso casos[] = {
        {"finished", TResultadoBloco{BOOT_CONCLUIDO, 0}, 4, ERRO_OK},
        {"not understood right at the end counts as finished", TResultadoBloco{BOOT_NAO_ENTENDIDO, 0}, 4, ERRO_OK},
        {"not understood beyond the end", TResultadoBloco{BOOT_NAO_ENTENDIDO, 0}, 5, ERRO_ARQUIVOCORROMPIDO},
        {"aborted by the device", TResultadoBloco{BOOT_ABORTADO, 0}, 4, ERRO_ABORTOREMOTO},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        CanalRoteirizado canal;
        canal.responder = [&c](int bloco, int) {
            return TResultadoBloco{BOOT_ACEITO, static_cast<std::uint16_t>(bloco == 3 ? c.proximoDoUltimo : bloco + 1)};
        };
        canal.ultimaPalavra = [&c] { return c.palavra; };
        EXPECT_EQ(executar(canal, 4 * 128), c.esperado);
        EXPECT_EQ(canal.leituras, 1);
        EXPECT_EQ(canal.envios.size(), 4u);
    }
}

TEST(LacoBlocos, AFileWithoutAWholeBlockIsNotReportedAsSent)
{
    CanalRoteirizado canal;
    // 100 bytes hold no whole block, so the loop has nothing to send; the result must be an error,
    // or an update that sent nothing would look complete.
    EXPECT_EQ(executar(canal, 100), ERRO_ARQUIVOCORROMPIDO);
    EXPECT_TRUE(canal.envios.empty());
    EXPECT_EQ(canal.leituras, 0);
}

TEST(LacoBlocos, AStopRequestEndsTheLoopAfterTheCurrentBlock)
{
    CanalRoteirizado canal;
    // The condition becomes true once two blocks are recorded, so the other eight are not sent,
    // and the stop gets a code other than ERRO_OK.
    EXPECT_EQ(executar(canal, 10 * 128, [&canal] { return canal.envios.size() >= 2; }), ERRO_DESCONHECIDO);
    EXPECT_EQ(canal.envios.size(), 2u);
}

}  // namespace
}  // namespace zeda
