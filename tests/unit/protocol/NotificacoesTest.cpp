/*
 * Covers a notification from its arrival to its delivery. The first half runs a connector against
 * a fake device and checks which sequence numbers are acknowledged, queued, dropped as repeats or
 * followed by a synchronisation. The second half calls the conversion directly on hand-built
 * payloads and checks the fields it fills in, when it returns null and when it throws. In the
 * first half time is virtual, and delivery waits until a test drains the queue, except where the
 * worker or the synchronisation runs on a thread of its own.
 */
#include "protocol/TNotificacaoVTR1.h"

#include <gtest/gtest.h>

#include <condition_variable>

#include "Ambiente.h"
#include "protocol/TConectorVTR1.h"

namespace zeda {
namespace {

using teste::AmbienteRede;
using teste::ComandoRecebido;
using teste::DispositivoFalso;

Bytes texto(const std::string& t)
{
    Writer w;
    w.EscreverTexto(t);
    return w.Extrair();
}

// ---- Sequence check, acknowledgement and delivery ----

class Notificacoes : public ::testing::Test {
protected:
    void SetUp() override
    {
        dispositivo = std::make_unique<DispositivoFalso>(amb.rede, "10.1.0.20");
        conector = std::make_unique<TConectorVTR1>("10.1.0.20");
        // With draining off nothing is delivered until a test asks for it, so the order of
        // deliveries and the count of pending notifications do not depend on another thread.
        conector->DefinirEsvaziarFila(false);
        conector->DefinirOnNotificacao([this](TConectorVTR1&, NotificacaoPtr n) {
            std::lock_guard<std::mutex> g(lock);
            entregues.push_back(std::move(n));
            cv.notify_all();
        });
        conector->Iniciar();
    }
    void TearDown() override
    {
        // The connector has to go here and not with the fixture's members: lock, cv and entregues
        // are declared after it, so they would be destroyed first while its callback could still
        // use them.
        conector.reset();
        dispositivo.reset();
    }

    // A keypad notification whose text is its sequence number, delivered and
    // drained.
    void enviar(std::uint64_t seq, std::uint16_t tipo = 1)
    {
        // The command number is 900 plus the sequence, so the two cannot be confused in an
        // acknowledgement: sequence 7 travels as command 907.
        dispositivo->EnviarNotificacao(900 + seq, seq, tipo, texto(std::to_string(seq)));
        amb.relogio->Processar();
    }

    std::vector<std::string> textosEntregues()
    {
        // Drain before taking the lock: the callback runs during this call and takes the same
        // mutex, which is not recursive.
        conector->EsvaziarNotificacoes();
        std::lock_guard<std::mutex> g(lock);
        std::vector<std::string> t;
        for (const auto& n : entregues)
            t.push_back(n->IP + ":" + n->Texto);
        return t;
    }

    std::vector<std::uint64_t> confirmadas()
    {
        std::vector<std::uint64_t> s;
        for (const ComandoRecebido& c : dispositivo->Recebidos()) {
            // Format 6 is the acknowledgement. Repeats are kept, in the order the device received
            // them.
            if (c.Formato == 6) s.push_back(c.Sequencia);
        }
        return s;
    }

    AmbienteRede amb;
    std::unique_ptr<DispositivoFalso> dispositivo;
    std::unique_ptr<TConectorVTR1> conector;
    std::mutex lock;
    std::condition_variable cv;
    std::vector<NotificacaoPtr> entregues;
};

TEST_F(Notificacoes, SequenciaComRepeticaoELacuna)
{
    // The second 8 equals the last number and is dropped. 10 skips one and is delivered, and so is
    // the late 9: being lower than the last number does not alone make a repeat.
    for (std::uint64_t s : {7, 8, 8, 10, 9})
        enviar(s);
    EXPECT_EQ(textosEntregues(),
              (std::vector<std::string>{"10.1.0.20:7", "10.1.0.20:8", "10.1.0.20:10", "10.1.0.20:9"}));
    // The repeat is acknowledged too, so the device stops resending it.
    EXPECT_EQ(confirmadas(), (std::vector<std::uint64_t>{7, 8, 8, 10, 9}));
    const ComandoRecebido ack = dispositivo->Recebidos().front();
    EXPECT_EQ(ack.Codigo, 1);
    EXPECT_EQ(ack.Referencia, 907u);
}

TEST_F(Notificacoes, MuitoAFrenteEhRepeticao)
{
    enviar(5);
    // 305 is 300 ahead of 5 and is dropped like a repeat, though still acknowledged; 260 is 255
    // ahead and is delivered.
    enviar(305);
    enviar(260);
    EXPECT_EQ(textosEntregues(), (std::vector<std::string>{"10.1.0.20:5", "10.1.0.20:260"}));
    EXPECT_EQ(confirmadas().size(), 3u);
}

TEST_F(Notificacoes, RepeticaoEntregueComPrefixoQuandoPedido)
{
    conector->DefinirOpcao(OPCAO_ENTREGAR_REPETIDAS, true);
    enviar(3);
    enviar(3);
    // The mark goes in front of the address, not of the text: textosEntregues joins IP and Texto,
    // and "(RE)" comes out first.
    EXPECT_EQ(textosEntregues(), (std::vector<std::string>{"10.1.0.20:3", "(RE)10.1.0.20:3"}));
}

TEST_F(Notificacoes, SemConfirmacaoNemSincronizacao)
{
    conector->DefinirOpcao(OPCAO_SEM_CONFIRMACAO, true);
    enviar(1);
    enviar(1);
    // Type 8 would normally be acknowledged and start a synchronisation; the option suppresses
    // both. The repeat check still works, so the two deliveries are the first 1 and this one.
    enviar(2, 8);
    amb.relogio->Avancar(1000);
    EXPECT_TRUE(confirmadas().empty());
    EXPECT_TRUE(dispositivo->Recebidos(3, 1).empty());
    EXPECT_EQ(textosEntregues().size(), 2u);
}

TEST_F(Notificacoes, TipoOitoConfirmadoComParametroESincroniza)
{
    enviar(4);
    // Type 8 is never compared with the last number.
    enviar(4, 8);
    ASSERT_EQ(confirmadas().size(), 2u);
    const ComandoRecebido ack = dispositivo->Recebidos(6, 8).at(0);
    EXPECT_EQ(ack.Codigo, 8);
    // The parameter u16 1 (then the block's zero padding).
    ASSERT_GE(ack.Parametros.size(), 2u);
    EXPECT_EQ(Bytes(ack.Parametros.begin(), ack.Parametros.begin() + 2), (Bytes{1, 0}));
    // The synchronisation runs on its own worker.
    EXPECT_TRUE(dispositivo->Aguardar([](const std::vector<ComandoRecebido>& cs) {
        return std::any_of(cs.begin(), cs.end(), [](const ComandoRecebido& c) { return c.Formato == 3; });
    }));
    // A synchronisation resets the last number: anything is accepted next.
    for (int i = 0; i < 200 && !conector->Sincronizado(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Seeing the command at the device is not enough, since its answer still has to be handled on
    // the worker. The loop above therefore polls in real time, for about a second at the least
    // before giving up.
    ASSERT_TRUE(conector->Sincronizado());
    enviar(2);
    EXPECT_EQ(textosEntregues().back(), "10.1.0.20:2");
}

TEST_F(Notificacoes, CartaoAntigoLogoAposONovoDescartado)
{
    Bytes cartaoNovo;
    {
        Writer w;
        w.EscreverU16(0);
        w.EscreverU16(1);
        w.EscreverU8(0);
        w.EscreverU8(0);
        w.EscreverU16(0);
        cartaoNovo = w.Extrair();
    }
    dispositivo->EnviarNotificacao(1, 1, 12, cartaoNovo);
    amb.relogio->Processar();
    amb.relogio->Avancar(50);
    dispositivo->EnviarNotificacao(2, 2, 6, {});
    amb.relogio->Processar();
    // 50 ms after the new-format card (type 12), the old-format one (type 6) is neither queued nor
    // acknowledged.
    EXPECT_EQ(confirmadas(), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(conector->NotificacoesPendentes(), 1u);

    // Now 150 ms have passed since the new-format card, and a type 6 is accepted again. Nothing
    // drains the queue in this test, so the pending count simply grows from 1 to 2.
    amb.relogio->Avancar(100);
    dispositivo->EnviarNotificacao(3, 3, 6, {});
    amb.relogio->Processar();
    EXPECT_EQ(confirmadas(), (std::vector<std::uint64_t>{1, 3}));
    EXPECT_EQ(conector->NotificacoesPendentes(), 2u);
}

TEST_F(Notificacoes, TrabalhadorEntregaNoSeuProprioThread)
{
    std::thread::id thread;
    conector->DefinirOnNotificacao([&](TConectorVTR1& c, NotificacaoPtr n) {
        std::lock_guard<std::mutex> g(lock);
        EXPECT_EQ(&c, conector.get());
        thread = std::this_thread::get_id();
        entregues.push_back(std::move(n));
        cv.notify_all();
    });
    // Draining is switched on only after the callback has been replaced, so the worker meets the
    // new one.
    conector->DefinirEsvaziarFila(true);
    enviar(1, 5);
    std::unique_lock<std::mutex> g(lock);
    // The predicate covers a delivery that came before the wait began. This wait uses real time
    // because the worker is a real thread, and holding the lock also protects the reads of
    // entregues and thread below.
    ASSERT_TRUE(cv.wait_for(g, std::chrono::seconds(5), [&] { return !entregues.empty(); }));
    EXPECT_EQ(entregues.front()->Tipo, NOTIF_VIDA);
    EXPECT_NE(thread, std::this_thread::get_id());
}

// ---- Conversion ----

TRespostaVTR1 notificacao(std::uint16_t tipo, const Bytes& carga)
{
    // The type follows two 64-bit fields and the payload comes right after it, so the payloads in
    // the tests below start at the first byte that depends on the type.
    Writer w;
    w.EscreverU16(PACOTE_SEGURO);
    w.EscreverU16(SUB_NOTIFICACAO);
    w.EscreverU64(1);
    w.EscreverU64(1);
    w.EscreverU16(tipo);
    w.EscreverBytes(carga);
    return TRespostaVTR1(w.Extrair(), "10.1.0.20");
}

// Supplies the firmware version and the model through callbacks and counts the calls, which lets a
// test prove that a conversion did not ask for them. The callbacks hold this object's address, so
// it must outlive the conversion.
struct Fontes {
    std::string versao = "1.00.40";
    int modelo = 1;
    int versoesPedidas = 0;
    int modelosPedidos = 0;
    std::function<std::string()> Versao()
    {
        return [this] {
            ++versoesPedidas;
            return versao;
        };
    }
    std::function<int()> Modelo()
    {
        return [this] {
            ++modelosPedidos;
            return modelo;
        };
    }
};

NotificacaoPtr converter(std::uint16_t tipo, const Bytes& carga, Fontes& f)
{
    TRespostaVTR1 r = notificacao(tipo, carga);
    return ConverterNotificacao(r, f.Versao(), f.Modelo());
}

Bytes cartaoAntigo(std::uint16_t leitor, std::uint16_t codigoLeitor, const std::string& t)
{
    Writer w;
    w.EscreverU16(leitor);
    w.EscreverU16(codigoLeitor);
    // This field selects the form of the rest: 1 means that plain text follows, while 2, used
    // further down, puts a read status there.
    w.EscreverU16(1);
    w.EscreverU16(0);
    w.EscreverTexto(t);
    return w.Extrair();
}

TEST(Converter, TiposSimples)
{
    Fontes f;
    Writer teclado;
    teclado.EscreverTexto("12");
    teclado.EscreverU16(7);
    teclado.EscreverU8(0);
    auto n = converter(1, teclado.Extrair(), f);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Tipo, NOTIF_TECLADO);
    EXPECT_EQ(n->Texto, "12");
    EXPECT_EQ(n->Valor, 7);
    // Fewer than three bytes after the text: no value.
    Writer curto;
    curto.EscreverTexto("12");
    curto.EscreverU16(7);
    EXPECT_EQ(converter(1, curto.Extrair(), f)->Valor, 0);

    Writer u64;
    // Buffer leaves the bytes in the writer, so the same payload can be converted several times.
    u64.EscreverU64(0x0102030405060708ull);
    EXPECT_EQ(converter(2, u64.Buffer(), f)->Valor, 0x0102030405060708ll);
    EXPECT_EQ(converter(2, u64.Buffer(), f)->Tipo, NOTIF_IBUTTON);
    EXPECT_EQ(converter(7, u64.Buffer(), f)->Tipo, NOTIF_SENSORES);
    EXPECT_THROW(converter(7, Bytes{1, 2, 3}, f), EComunicadorVTR1);

    EXPECT_EQ(converter(5, {}, f)->Tipo, NOTIF_VIDA);
    auto oito = converter(8, {}, f);
    EXPECT_EQ(oito->Tipo, NOTIF_VIDA);
    EXPECT_EQ(oito->Texto, "S");

    Writer resto;
    resto.EscreverU16(9);
    resto.EscreverBytes(Bytes{'a', 0, 'b'});
    auto dez = converter(10, resto.Buffer(), f);
    EXPECT_EQ(dez->Tipo, NOTIF_TRANSFERENCIA);
    EXPECT_EQ(dez->Valor, 9);
    // The length is given because the text contains a zero byte: everything up to the end of the
    // payload is kept, not just the part before the zero.
    EXPECT_EQ(dez->Texto, std::string("a\0b", 3));
    EXPECT_EQ(converter(11, resto.Buffer(), f)->Tipo, NOTIF_ACESSO);

    for (std::uint16_t sem : {3, 4, 13, 40})
        EXPECT_EQ(converter(sem, {}, f), nullptr) << sem;
    EXPECT_EQ(f.versoesPedidas + f.modelosPedidos, 0);
}

TEST(Converter, CartaoDoLeitorCincoComSubleitor)
{
    Fontes f;
    // The first character is the sub-reader and the rest is the card. The literal is split because
    // a hex escape would swallow the digits after it.
    auto n = converter(6, cartaoAntigo(0, 5, std::string("\x02") + "123456"), f);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Tipo, NOTIF_CARTAO);
    // Reader 0 counts as 1, and the sub-reader is added to its hundreds: (0 + 1) * 100 + 2 = 102.
    EXPECT_EQ(n->Leitor, 102);
    EXPECT_EQ(n->Texto, "123456");
    EXPECT_EQ(n->TipoLeitor, 5);

    // Old firmware counts the reader from 1 already.
    f.versao = "1.00.34i";
    // Here the reader is used as sent, 1 * 100 + 4 = 104; from 1.00.34j on, one is added first,
    // which gives 204.
    EXPECT_EQ(converter(6,
                        cartaoAntigo(1, 5,
                                     "\x04"
                                     "9"),
                        f)
                  ->Leitor,
              104);
    f.versao = "1.00.34j";
    EXPECT_EQ(converter(6,
                        cartaoAntigo(1, 5,
                                     "\x04"
                                     "9"),
                        f)
                  ->Leitor,
              204);

    // In turn: a first character that is no sub-reader, a sub-reader above 4, no card digits at
    // all, and a card that is not all digits. Each yields null instead of an exception.
    for (const char* ruim : {"123456",
                             "\x05"
                             "12",
                             "\x02",
                             "\x02"
                             "12a"}) {
        EXPECT_EQ(converter(6, cartaoAntigo(0, 5, ruim), f), nullptr) << ruim;
    }
}

TEST(Converter, CartaoAntigoFormasETipoDeLeitor)
{
    Fontes f;
    // Reader code 1 needs neither version nor model.
    auto n = converter(6, cartaoAntigo(2, 1, "777"), f);
    EXPECT_EQ(n->Leitor, 3);
    EXPECT_EQ(n->Texto, "777");
    EXPECT_EQ(f.versoesPedidas + f.modelosPedidos, 0);

    struct Caso {
        std::uint16_t codigo;
        int modelo;
        std::uint8_t tipoLeitor;
    };
    // The type depends on the reader code and, for some codes, on the model: code 6 gives 7 on
    // model 4 but 0 on model 1, and code 20 gives 12 on model 8 but 0 on model 2. A pair without a
    // type still produces a notification.
    for (const Caso c : {Caso{10, 1, 9}, Caso{11, 1, 10}, Caso{17, 1, 11}, Caso{6, 1, 0}, Caso{6, 4, 7}, Caso{7, 5, 8},
                         Caso{20, 8, 12}, Caso{20, 2, 0}, Caso{9, 4, 0}}) {
        f.modelo = c.modelo;
        EXPECT_EQ(converter(6, cartaoAntigo(0, c.codigo, "1"), f)->TipoLeitor, c.tipoLeitor)
            << c.codigo << "/" << c.modelo;
    }

    Writer lido;
    lido.EscreverU16(0);
    lido.EscreverU16(1);
    lido.EscreverU16(2);
    lido.EscreverU16(0);
    lido.EscreverU16(1);       // read
    lido.EscreverU16(0x1234);  // Codigo16
    lido.EscreverU16(0x0A56);  // Codigo8 from the low byte
    lido.EscreverBytes(Bytes{9, 8, 7, 6});
    lido.EscreverU16(2);  // blocks
    lido.EscreverU16(33);
    lido.EscreverBytes(Bytes(32, 'x'));
    auto c = converter(6, lido.Extrair(), f);
    EXPECT_EQ(c->StatusLeitura, 1);
    EXPECT_EQ(c->Codigo16, 0x1234);
    EXPECT_EQ(c->Codigo8, 0x56);
    EXPECT_EQ(c->BytesCartao, (Bytes{9, 8, 7, 6}));
    // Two blocks give 32 bytes of text, 16 for each; the number written before them ends up in
    // Valor.
    EXPECT_EQ(c->Texto, std::string(32, 'x'));
    EXPECT_EQ(c->Valor, 33);

    Writer falha;
    // The fifth number is the read status. 2 is reported as it is and needs nothing after it; 7, a
    // value with no meaning of its own here, becomes 3 and the text that follows is kept.
    for (std::uint16_t v : {0, 1, 2, 0, 2})
        falha.EscreverU16(v);
    EXPECT_EQ(converter(6, falha.Extrair(), f)->StatusLeitura, 2);
    Writer outro;
    for (std::uint16_t v : {0, 1, 2, 0, 7})
        outro.EscreverU16(v);
    outro.EscreverTexto("erro");
    auto o = converter(6, outro.Extrair(), f);
    EXPECT_EQ(o->StatusLeitura, 3);
    EXPECT_EQ(o->Texto, "erro");
}

TEST(Converter, Template)
{
    Fontes f;
    Writer w;
    w.EscreverU16(1);
    w.EscreverU16(3);
    w.EscreverU16(0);
    w.EscreverU16(10);
    w.EscreverBytes(Bytes{1, 2, 3, 4});
    auto n = converter(9, w.Buffer(), f);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Tipo, NOTIF_TEMPLATE);
    EXPECT_EQ(n->Leitor, 2);
    // No field of the payload holds -1; the conversion sets it.
    EXPECT_EQ(n->Valor, -1);
    EXPECT_EQ(n->Texto, std::string("\x01\x02\x03\x04", 4));

    Writer dois;
    dois.EscreverU16(2);
    dois.EscreverU16(3);
    // These two numbers alone produce no notification, and no exception either.
    EXPECT_EQ(converter(9, dois.Extrair(), f), nullptr);
}

TEST(Converter, CartaoNovo)
{
    Fontes f;
    f.modelo = 7;
    Writer w;
    w.EscreverU16(0);
    w.EscreverU16(7);
    w.EscreverU8(1);
    w.EscreverU8(5);
    w.EscreverU16(0x4455);
    w.EscreverU8(0x66);
    w.EscreverU16(300);
    // This count covers the three card bytes after it, and the 16-bit 2 further down does the same
    // for the text.
    w.EscreverU8(3);
    w.EscreverBytes(Bytes{0xA, 0xB, 0xC});
    w.EscreverU16(2);
    w.EscreverBytes(Bytes{'4', '2'});
    auto n = converter(12, w.Extrair(), f);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Tipo, NOTIF_CARTAO);
    EXPECT_EQ(n->Leitor, 1);
    // Reader code 7 on model 7 gives the same type as code 7 on model 5 does in an old-format
    // card.
    EXPECT_EQ(n->TipoLeitor, 8);
    EXPECT_EQ(n->StatusLeitura, 1);
    EXPECT_EQ(n->Codigo16, 0x4455);
    EXPECT_EQ(n->Codigo8, 0x66);
    EXPECT_EQ(n->Valor, 300);
    EXPECT_EQ(n->BytesCartao, (Bytes{0xA, 0xB, 0xC}));
    EXPECT_EQ(n->Texto, "42");

    // A card byte count beyond the datagram abandons it silently.
    Writer curto;
    curto.EscreverU16(0);
    curto.EscreverU16(1);
    curto.EscreverU8(0);
    curto.EscreverU8(9);
    EXPECT_THROW(converter(12, curto.Extrair(), f), DatagramaDescartado);
}

TEST(Converter, ImagemPerdidaENomes)
{
    auto n = NotificacaoImagemPerdida(12, 0x3AF);
    EXPECT_EQ(n->Tipo, NOTIF_IMAGEM_PERDIDA);
    EXPECT_EQ(n->Valor, 12);
    // The text is the number in upper-case hexadecimal, padded to four digits.
    EXPECT_EQ(n->Texto, "03AF");
    EXPECT_EQ(NomeMensagemTransferencia(1), "InicioTransferencia");
    EXPECT_EQ(NomeMensagemTransferencia(13), "InicioGeracao");
    // 1 and 13 have names; the neighbours just outside them, 0 and 14, give a question mark and
    // not an error.
    EXPECT_EQ(NomeMensagemTransferencia(0), "?");
    EXPECT_EQ(NomeMensagemTransferencia(14), "?");
}

}  // namespace
}  // namespace zeda
