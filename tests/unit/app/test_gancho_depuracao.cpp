/*
 * Checks the debug hook, a single slot that passes each datagram sent to whoever installed it
 * last. The owner is known by a pointer, and the test moves the slot from one owner to another,
 * sending a datagram after each step to see who receives it.
 */
#include "app/GanchoDepuracao.h"

#include "protocol/TComunicadorVTR1.h"
#include "tests/unit/protocol/Ambiente.h"

#include <gtest/gtest.h>

#include <vector>

namespace zeda {
namespace {

using teste::AmbienteRede;

TEST(GanchoDepuracao, OneOwnerAtATimeAndOnlyItSwitchesItOff)
{
    AmbienteRede amb;
    TComunicadorVTR1& com = TComunicadorVTR1::Obter();
    const Bytes dados = {0x10, 0x00, 0x3A, 0x00};
    // Only the addresses of these two serve as identities; their values play no part.
    int a = 0, b = 0;  // the two owners
    std::vector<DatagramaDepuracao> vistosA, vistosB;
    int perdidosA = 0;

    GanchoDepuracao::Instalar(&a, [&](const DatagramaDepuracao& d) { vistosA.push_back(d); }, [&] { ++perdidosA; });
    com.Enviar("10.1.0.5", 5600, ByteSpan(dados.data(), dados.size()));
    ASSERT_EQ(vistosA.size(), 1u);
    EXPECT_EQ(vistosA[0].IP, "10.1.0.5");
    EXPECT_EQ(vistosA[0].Porta, 5600);
    EXPECT_TRUE(vistosA[0].Enviado);
    // The length is given because the data contain zero bytes, at which a plain literal would end.
    EXPECT_EQ(vistosA[0].Dados, std::string("\x10\x00\x3A\x00", 4));

    // Installing again for the same owner is not a loss.
    GanchoDepuracao::Instalar(&a, [&](const DatagramaDepuracao& d) { vistosA.push_back(d); }, [&] { ++perdidosA; });
    EXPECT_EQ(perdidosA, 0);

    GanchoDepuracao::Instalar(&b, [&](const DatagramaDepuracao& d) { vistosB.push_back(d); });
    EXPECT_EQ(perdidosA, 1);
    EXPECT_EQ(GanchoDepuracao::Dono(), &b);
    // A former owner gets false and the hook stays with the current one, as the next datagram
    // shows.
    EXPECT_FALSE(GanchoDepuracao::Remover(&a));
    com.Enviar("10.1.0.5", 5600, ByteSpan(dados.data(), dados.size()));
    EXPECT_EQ(vistosA.size(), 1u);
    EXPECT_EQ(vistosB.size(), 1u);

    // The callbacks refer to local variables, so the hook has to be off before the test returns.
    EXPECT_TRUE(GanchoDepuracao::Remover(&b));
    EXPECT_EQ(GanchoDepuracao::Dono(), nullptr);
    com.Enviar("10.1.0.5", 5600, ByteSpan(dados.data(), dados.size()));
    EXPECT_EQ(vistosB.size(), 1u);
    EXPECT_FALSE(GanchoDepuracao::Remover(&b));
}

}  // namespace
}  // namespace zeda
