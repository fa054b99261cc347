#include "protocol/TReceptorVXS.h"

#include <gtest/gtest.h>

#include "BancadaComandos.h"
#include "protocol/RelogioVirtual.h"

namespace zeda {
namespace {

using teste::Campos;
using teste::mensagemDe;

// A type-10 notification (subtype 6) carrying `carga`, as the connector
// hands it over.
RespostaPtr notificacao(const Bytes& carga, std::uint16_t tipo = 10)
{
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_NOTIFICACAO);
    w.EscreverU64(0x1234);
    w.EscreverU64(9);
    w.EscreverU16(tipo);
    w.EscreverBytes(carga);
    return std::make_unique<TRespostaVTR1>(w.Extrair(), "10.1.0.20");
}

class ReceptorVXS : public ::testing::Test {
protected:
    // The notification is destroyed at the end of this statement, so whatever a test reads
    // afterwards must be the receiver's own copy.
    void registrar(const Bytes& carga) { receptor.Registrar(*notificacao(carga)); }

    // Must stay declared before receptor, whose initialiser uses it.
    std::shared_ptr<TRelogioVirtual> relogio = std::make_shared<TRelogioVirtual>();
    TReceptorVXS receptor{relogio};
};

TEST_F(ReceptorVXS, GuardaOsValoresDeCadaTipo)
{
    registrar(Campos().u16(VXS_INICIO_TRANSFERENCIA).u16(512).b);
    EXPECT_EQ(receptor.TamanhoPedaco(), 512u);

    // Only the low 16 bits of a piece index are kept.
    registrar(Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(3).u32(70000).b);
    EXPECT_EQ(receptor.Sequencia(), 3);
    // 70000 - 65536 = 4464.
    EXPECT_EQ(receptor.IndicePedaco(), 4464);

    registrar(Campos().u16(VXS_INICIO_ARQUIVO).u16(4).u32(1000).zstr("LP").b);
    EXPECT_EQ(receptor.Sequencia(), 4);
    EXPECT_EQ(receptor.TamanhoArquivo(), 1000u);
    EXPECT_EQ(receptor.NomeArquivo(), "LP");

    // The data is cut to what the datagram holds.
    registrar(Campos().u16(VXS_PEDACO_ARQUIVO).u16(5).u32(2).u16(10).raw("abc").b);
    EXPECT_EQ(receptor.Sequencia(), 5);
    EXPECT_EQ(receptor.IndicePedaco(), 2);
    EXPECT_EQ(receptor.Dados(), (Bytes{'a', 'b', 'c'}));

    registrar(Campos().u16(VXS_ERRO_ARQUIVO).u16(3).b);
    EXPECT_EQ(receptor.Status(), 3);

    registrar(Campos().u16(VXS_INICIO_GERACAO).u16(40).b);
    registrar(Campos().u16(VXS_TEMPLATE_OK).b);
    registrar(Campos().u16(VXS_TEMPLATE_OK).b);
    registrar(Campos().u16(VXS_TEMPLATE_ERRO).b);
    // The start of a generation stores its 40 in the same field that held the 1000 of the file
    // above.
    EXPECT_EQ(receptor.TamanhoArquivo(), 40u);
    EXPECT_EQ(receptor.TemplatesAceitos(), 2u);
    EXPECT_EQ(receptor.TemplatesRecusados(), 1u);
    EXPECT_FALSE(receptor.Fim());

    registrar(Campos().u16(VXS_COMANDO_EXECUTADO).u16(9).u16(2).b);
    EXPECT_EQ(receptor.Comando(), 9);
    EXPECT_EQ(receptor.Status(), 2);
    EXPECT_TRUE(receptor.Fim());

    // A base rebuild starts counting again.
    registrar(Campos().u16(VXS_INICIA_ATUALIZACAO).b);
    EXPECT_EQ(receptor.TemplatesAceitos(), 0u);
    EXPECT_EQ(receptor.TemplatesRecusados(), 0u);
    EXPECT_FALSE(receptor.Fim());
    registrar(Campos().u16(VXS_FIM_ATUALIZACAO).b);
    EXPECT_TRUE(receptor.Fim());
}

TEST_F(ReceptorVXS, NotificacaoCurtaOuAlheiaNaoMudaNada)
{
    registrar(Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(3).u32(1).b);
    // Cut inside the piece index.
    const RespostaPtr curta = notificacao(Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(8).u16(1).b);
    // The sequence 8 could be read before the cut, yet the stored 3 stays: a notification is
    // applied whole or not at all.
    EXPECT_THROW(receptor.Registrar(*curta), DatagramaDescartado);
    EXPECT_EQ(receptor.Sequencia(), 3);
    EXPECT_EQ(receptor.IndicePedaco(), 1);

    // Another notification type, and kinds outside the 16-bit set.
    receptor.Registrar(*notificacao(Campos().u16(VXS_FIM_ARQUIVO).u16(99).b, 7));
    // Kind 16 would need a seventeenth bit, so it leaves no trace; kind 15 below still sets the
    // last one, although it brings no values.
    registrar(Campos().u16(16).b);
    EXPECT_EQ(receptor.Sequencia(), 3);
    EXPECT_EQ(receptor.Recebidos(), 1u << VXS_PEDIDO_PEDACO_ARQUIVO);
    registrar(Campos().u16(15).b);
    EXPECT_EQ(receptor.Recebidos(), (1u << VXS_PEDIDO_PEDACO_ARQUIVO) | (1u << 15));
}

TEST_F(ReceptorVXS, NotificacaoRelidaPorOutros)
{
    const RespostaPtr n = notificacao(Campos().u16(VXS_FIM_ARQUIVO).u16(6).b);
    receptor.Registrar(*n);
    // Registering leaves the read position at the start of the payload, so the same notification
    // can still be read by someone else.
    EXPECT_EQ(n->LerU16(), VXS_FIM_ARQUIVO);
}

TEST_F(ReceptorVXS, EsperaDevolveOQueChegouDepoisDaPreparacao)
{
    registrar(Campos().u16(VXS_FIM_TRANSFERENCIA).b);
    receptor.PrepararEspera(0);
    // Preparing moves the pending kinds here and empties the set, so an old notification cannot
    // satisfy the next wait.
    EXPECT_EQ(receptor.UltimosRecebidos(), 1u << VXS_FIM_TRANSFERENCIA);
    EXPECT_EQ(receptor.Recebidos(), 0u);

    // Two requests before the wait: it returns once, with the second's values.
    registrar(Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(7).u32(0).b);
    registrar(Campos().u16(VXS_PEDIDO_PEDACO_ARQUIVO).u16(7).u32(1).b);
    const std::int64_t antes = relogio->AgoraMs();
    receptor.AguardarNotificacao(VXS_ESPERA_UPLOAD, 50, "piece 0");
    EXPECT_EQ(relogio->AgoraMs(), antes);
    // Recebeu answers for the wait that just ended. Its kinds are no longer pending, which is why
    // the second wait below times out.
    EXPECT_TRUE(receptor.Recebeu(VXS_PEDIDO_PEDACO_ARQUIVO));
    EXPECT_FALSE(receptor.Recebeu(VXS_FIM_ARQUIVO));
    EXPECT_EQ(receptor.IndicePedaco(), 1);
    EXPECT_EQ(mensagemDe([&] { receptor.AguardarNotificacao(VXS_ESPERA_UPLOAD, 50, "piece 1"); }),
              "Timeout (VXS 50 002C) piece 1");
}

TEST_F(ReceptorVXS, NotificacaoDuranteAEsperaAcordaOEsperador)
{
    receptor.PrepararEspera(0);
    // Runs when the wait itself has moved the virtual clock 30 ms on, so the wait ends there and
    // not at its limit of 1300.
    relogio->Agendar(30, [&] { registrar(Campos().u16(VXS_INICIO_TRANSFERENCIA).u16(256).b); });
    receptor.AguardarNotificacao(VXS_ESPERA_SESSAO, 1300, "IniTrans");
    EXPECT_EQ(receptor.DuracaoUltimaEspera(), 30);
    EXPECT_EQ(receptor.TamanhoPedaco(), 256u);
    // Kinds outside the set stay for a later wait.
    registrar(Campos().u16(VXS_FIM_ARQUIVO).u16(1).b);
    registrar(Campos().u16(VXS_INICIO_TRANSFERENCIA).u16(256).b);
    // A limit of 0 is enough when the kind is already registered.
    receptor.AguardarNotificacao(VXS_ESPERA_SESSAO, 0, "IniTrans");
    EXPECT_EQ(receptor.Recebidos(), 1u << VXS_FIM_ARQUIVO);
}

TEST_F(ReceptorVXS, TempoEsgotadoSomaOTempoExtra)
{
    struct Caso {
        int limite;
        int extra;
        std::uint16_t conjunto;
        const char* rotulo;
        const char* mensagem;
        std::int64_t decorrido;
    };
    // The message shows the whole time allowed, limit plus extra (50 + 6000 = 6050), then the
    // awaited set as four hexadecimal digits and the label.
    const Caso casos[] = {
        {50, 6000, VXS_ESPERA_UPLOAD, "piece 3", "Timeout (VXS 6050 002C) piece 3", 6050},
        // No time at all: one check, one short pause, then the error.
        {0, 0, VXS_ESPERA_SESSAO, "IniTrans", "Timeout (VXS 0 0002) IniTrans", 10},
        {300, 0, VXS_ESPERA_GERACAO, "GerarLC", "Timeout (VXS 300 2400) GerarLC", 300},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.mensagem);
        receptor.PrepararEspera(caso.extra);
        const std::int64_t antes = relogio->AgoraMs();
        EXPECT_EQ(mensagemDe([&] { receptor.AguardarNotificacao(caso.conjunto, caso.limite, caso.rotulo); }),
                  caso.mensagem);
        EXPECT_GE(relogio->AgoraMs() - antes, caso.decorrido);
        // A wait may run past its limit, but by less than 10 ms.
        EXPECT_LT(relogio->AgoraMs() - antes, caso.decorrido + 10);
    }
}

// A wait without time is a look. A thread that receives for itself (the
// conductor leads) takes what has reached the sockets and waits no further;
// one that cannot gives the listener a short pause to deliver.
TEST_F(ReceptorVXS, EsperaSemTempoSoOlhaOQueJaChegou)
{
    struct Caso {
        const char* nome;
        bool lidera;
        bool naFila;  // a notification has reached the socket
        std::int64_t decorrido;
        bool encontra;
    };
    const Caso casos[] = {
        {"lidera, notificacao na fila", true, true, 0, true},
        {"lidera, nada na fila", true, false, 0, false},
        {"nao lidera, o ouvinte entrega", false, true, 5, true},
        {"nao lidera, nada chega", false, false, 10, false},
    };
    const Bytes fim = Campos().u16(VXS_FIM_TRANSFERENCIA).b;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TReceptorVXS r{relogio};
        std::vector<std::int64_t> prazosPedidos;
        bool naFila = caso.naFila && caso.lidera;
        r.DefinirCondutor([&](const std::function<bool()>& pronto, std::int64_t ate) {
            prazosPedidos.push_back(ate - relogio->AgoraMs());
            if (!caso.lidera) return false;
            if (naFila) r.Registrar(*notificacao(fim));
            naFila = false;
            EXPECT_EQ(pronto(), caso.naFila);
            return true;
        });
        if (caso.naFila && !caso.lidera) relogio->Agendar(5, [&] { r.Registrar(*notificacao(fim)); });
        r.PrepararEspera(0);
        const std::int64_t antes = relogio->AgoraMs();
        const std::string erro = mensagemDe([&] { r.AguardarNotificacao(VXS_ESPERA_FIM_SESSAO, 0, "FimTransf(0)"); });
        EXPECT_EQ(relogio->AgoraMs() - antes, caso.decorrido);
        EXPECT_EQ(r.Recebeu(VXS_FIM_TRANSFERENCIA), caso.encontra);
        EXPECT_EQ(erro, caso.encontra ? "(sem erro)" : "Timeout (VXS 0 0800) FimTransf(0)");
        // Asked once, for what is there already.
        ASSERT_EQ(prazosPedidos.size(), 1u);
        EXPECT_LE(prazosPedidos.front(), 0);
    }
}

}  // namespace
}  // namespace zeda
