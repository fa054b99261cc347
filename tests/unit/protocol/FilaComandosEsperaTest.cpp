/*
 * Checks how an arriving response finds the command waiting for it. One test offers boot-loader
 * responses to single wait items and records which codes each takes; the other queues three waits
 * and follows numbered responses to their owners. Both build raw datagrams and pass them by owning
 * pointer, so a null pointer afterwards means the response was taken.
 */
#include "protocol/TFilaComandosEspera.h"

#include <gtest/gtest.h>

#include "protocol/wire/Codec.h"

namespace zeda {
namespace {

RespostaPtr boot(std::uint16_t codigo)
{
    Writer w;
    w.EscreverU16(PACOTE_RESPOSTA_BOOT);
    w.EscreverU16(codigo);
    return std::make_unique<TRespostaVTR1>(w.Extrair(), "10.1.0.20");
}

RespostaPtr sequenciada(std::uint64_t sequencia)
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_RESP_SEQUENCIA);
    w.EscreverU64(1);
    w.EscreverU64(0);
    w.EscreverU64(sequencia);
    w.EscreverU16(0);
    return std::make_unique<TRespostaVTR1>(w.Extrair(), "10.1.0.20");
}

TEST(ItemEspera, RegraDoBootLoader)
{
    struct Caso {
        std::uint64_t esperado;
        std::uint16_t codigo;
        bool aceito;
    };
    for (const Caso c :
         {Caso{3, 3, true}, Caso{3, 4, true}, Caso{3, 12, true}, Caso{3, 2, true}, Caso{3, 5, false}, Caso{1, 6, true},
          Caso{1, 3, false}, Caso{7, 8, true}, Caso{7, 9, false}, Caso{7, 2, false}, Caso{7, 12, false}}) {
        TItemEspera item(10, c.esperado);
        RespostaPtr r = boot(c.codigo);
        EXPECT_EQ(item.Aceitar(r), c.aceito) << c.esperado << "/" << c.codigo;
        // Accepting moves the response out of r; a refused one must stay in r, so that it can be
        // offered to the next waiter.
        EXPECT_EQ(r == nullptr, c.aceito);
    }
}

TEST(FilaEspera, EntregaAoPrimeiroQueAceita)
{
    TFilaComandosEspera fila;
    auto a = fila.Aguardar(5, 7);
    auto b = fila.Aguardar(5, 8);
    auto c = fila.Aguardar(1, 8);

    RespostaPtr outra = sequenciada(9);
    EXPECT_FALSE(fila.Entregar(outra));
    EXPECT_NE(outra, nullptr);  // left to the caller

    RespostaPtr r = sequenciada(8);
    EXPECT_TRUE(fila.Entregar(r));
    EXPECT_TRUE(fila.Respondido(*b));
    EXPECT_FALSE(fila.Respondido(*a));
    EXPECT_FALSE(fila.Respondido(*c));
    // b left the queue when it was answered, although its handle still works; a and c remain.
    EXPECT_EQ(fila.Tamanho(), 2u);

    // A renumbered command is matched by its new number.
    fila.AtualizarId(*a, 9);
    EXPECT_TRUE(fila.Entregar(outra));
    EXPECT_EQ(fila.TirarResposta(*a)->Sequencia, 9u);
    fila.Retirar(c);
    EXPECT_EQ(fila.Tamanho(), 0u);
}

}  // namespace
}  // namespace zeda
