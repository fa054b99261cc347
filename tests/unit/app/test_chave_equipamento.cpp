/*
 * Tests the change of a device's key: which model and version pairs allow it, how a probe tells
 * the default key, a password's key and a foreign key apart, and what a failed change leaves
 * behind. The fixture joins a connector to a fake device with canned answers. The tests change the
 * device's key or its replies, then check the outcome, the commands counted and the stored
 * password.
 */
#include "app/ChaveEquipamento.h"

#include "app/RegistroDriver.h"
#include "tests/unit/protocol/BancadaComandos.h"

#include <gtest/gtest.h>

#include <string>

namespace zeda {
namespace {

TEST(ChaveSuportada, NotOnTheThirdModelNorOnOldFirstModels)
{
    struct Caso {
        int modelo;
        const char* versao;
        bool suportada;
    };
    // Setting the high bit of the model changes nothing (0x81 is judged as 1, 0x83 as 3), and a
    // letter suffix does not lift 1.00.29z up to 1.00.30.
    for (const Caso& c :
         {Caso{1, "1.00.29z", false}, Caso{1, "1.00.30", true}, Caso{0x81, "1.00.29", false}, Caso{3, "1.00.40", false},
          Caso{0x83, "1.00.40", false}, Caso{2, "1.00.01", true}, Caso{5, "1.00.36w9-POS", true}}) {
        EXPECT_EQ(ChaveSuportada(c.modelo, c.versao), c.suportada) << c.modelo << " " << c.versao;
    }
}

// A device that answers the serial and version reads, under whatever key the
// test gives it.
class SondaChave : public ::testing::Test {
protected:
    SondaChave()
    {
        b.cargas[{1, 2}] = teste::Campos().raw(ByteSpan(b.dispositivo->Serie.data(), 8)).b;
        b.cargas[{4, 3}] = teste::Campos().u16(5).zstr("1.00.40").b;
        b.conector->DefinirTimeout(1234);
    }
    // The password is kept outside the fixture, so one set by a test would otherwise reach the
    // next.
    ~SondaChave() override { DefinirSenhaEquipamento(""); }

    teste::BancadaComandos b;
};

TEST_F(SondaChave, TellsWhichKeyTheDeviceAnswersUnder)
{
    const Chave senha = DerivarChaveSenha("segredo");
    EXPECT_EQ(SondarChave(*b.conector, std::nullopt), ResultadoSonda::ChavePadrao);
    EXPECT_EQ(SondarChave(*b.conector, senha), ResultadoSonda::ChavePadrao);
    EXPECT_EQ(b.Contar(4, 3), 2u);

    b.dispositivo->DefinirChave(senha);
    EXPECT_EQ(SondarChave(*b.conector, senha), ResultadoSonda::ChaveSenha);
    // The probe leaves the connector on the key that got the answer.
    EXPECT_EQ(b.conector->ChaveAtual(), senha);
    EXPECT_EQ(SondarChave(*b.conector, std::nullopt), ResultadoSonda::OutraChave);
    EXPECT_EQ(SondarChave(*b.conector, DerivarChaveSenha("outra")), ResultadoSonda::OutraChave);
    // The constructor's 1234 must survive every probe, also those that found no working key.
    EXPECT_EQ(b.conector->Timeout(), 1234);
}

TEST_F(SondaChave, AFailedChangeNamesItselfAndKeepsThePassword)
{
    DefinirSenhaEquipamento("antiga");
    // Only the key change command fails, with status 3; the bench answers the rest as usual.
    b.dispositivo->DefinirPolitica([this](const teste::ComandoRecebido& c) -> std::optional<teste::RespostaFalsa> {
        if (c.Formato == 5 && c.Codigo == 23) {
            teste::RespostaFalsa r;
            r.Status = 3;
            return r;
        }
        return b.Responder(c);
    });
    const std::string mensagem = teste::mensagemDe([&] { TrocarChaveEquipamento(*b.conector, "nova"); });
    // rfind from position 0 can match only at the start, so this is a prefix check; the next line
    // demands a cause after it.
    EXPECT_EQ(mensagem.rfind("Erro ao tentar alterar chave: NÃO foi trocada: ", 0), 0u) << mensagem;
    EXPECT_GT(mensagem.size(), std::string("Erro ao tentar alterar chave: NÃO foi trocada: ").size());
    EXPECT_EQ(SenhaEquipamento(), "antiga");
    EXPECT_EQ(b.Contar(4, 3), 0u);
}

TEST_F(SondaChave, APasswordWithoutAKeyIsRefusedBeforeAnythingIsSent)
{
    EXPECT_THROW(TrocarChaveEquipamento(*b.conector, "字"), ESenhaInvalida);
    EXPECT_EQ(b.Contar(5, 23), 0u);
}

}  // namespace
}  // namespace zeda
