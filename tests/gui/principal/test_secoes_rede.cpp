// The network and notification pages of the tests window against simulated
// devices, hosted by a small stand-in for the window's frame: a real connector
// to the device, the window's notifier and the tabs.

#include "BancadaPrincipal.h"

#include "app/GanchoDepuracao.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/TNotificacaoVTR1.h"
#include "support/TGrade.h"
#include "ui/common/TBrevanorGrid.h"
#include "ui/common/TNotificador.h"
#include "ui/tests/TSecaoTestes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace zeda::gui {
namespace {

// The frame's part the sections see: a started connector after Ativar, the
// notifier that feeds every section, the tabs, the header texts.
class ContextoBancada final : public TContextoTestes {
public:
    // m_conector is built from m_endereco, not from ip, which has been moved from by then. This
    // holds only while m_endereco stays declared before m_conector, because members are
    // initialised in declaration order.
    ContextoBancada(std::string serie, std::string ip, std::vector<TConfiguracaoVTR1> conhecidos)
        : m_serie(std::move(serie)), m_endereco(std::move(ip)), m_conhecidos(std::move(conhecidos)),
          m_conector(m_endereco, PORTA_COMANDOS)
    {
        m_abas = new QTabWidget(&m_janela);
        // One tab for each value from 0 through Interno, so a tab's index equals its page's enum
        // value; Pagina() relies on that cast. Each page gets its layout here because the sections
        // are added through layout() further down.
        for (int p = 0; p <= static_cast<int>(PaginaTestes::Interno); ++p) {
            auto* pagina = new QWidget;
            new QVBoxLayout(pagina);
            m_abas->addTab(pagina, QString::number(p));
        }
        m_notificador = std::make_unique<TNotificador>(&m_janela);
        // The handler reads m_secoes when a notification is delivered, not when it is set. It can
        // therefore be installed before the sections exist: with an empty list it does nothing.
        m_notificador->setHandler([this](std::unique_ptr<TNotificacao> n) {
            for (TSecaoTestes* s : m_secoes)
                s->AoNotificar(*n);
        });
        std::shared_ptr<INotificador> fila = m_notificador->sharedInterface();
        // The callback captures its own shared reference to the queue and not this object, so it
        // does not depend on m_notificador still being there. It is set before Ativar() starts the
        // connector. release() hands the notification from its unique owner to the shared pointer.
        m_conector.DefinirOnNotificacao([fila](TConectorVTR1& c, NotificacaoPtr n) {
            fila->notify(std::make_unique<TNotificacao>(2, std::shared_ptr<TNotificacaoVTR1>(n.release()), c.IP()));
        });
        // The sections receive this context while its constructor is still running, so whatever
        // they ask of it must be in place already. That is why the tabs and the notifier are made
        // first.
        for (const SecaoCriada& s : CriarSecoesTestes(*this)) {
            Pagina(s.pagina)->layout()->addWidget(s.secao);
            m_secoes.push_back(s.secao);
        }
        m_janela.resize(900, 600);
        m_janela.show();
        for (TSecaoTestes* s : m_secoes)
            s->AoSelecionar();
    }
    // The sections are closed while the connector is still running, and only then is it stopped. A
    // test may have called Fechar() itself, so AoFechar() can reach a section twice.
    ~ContextoBancada() override
    {
        Fechar();
        m_conector.Finalizar();
    }

    // The sections hear of the activation last. By then the connector runs, and the state they
    // read through Estado() is active and holds the model, which is asked of the connector after
    // Iniciar().
    void Ativar()
    {
        m_conector.Iniciar();
        m_estado.ativo = true;
        m_estado.modelo = m_conector.ModeloEquipamento();
        // The device reports to the console that synchronised with it.
        m_conector.Sincronizar(3, 1);
        for (TSecaoTestes* s : m_secoes)
            s->AoAtivar();
    }
    void Fechar()
    {
        for (TSecaoTestes* s : m_secoes)
            s->AoFechar();
    }
    // Changing the tab alone does not call AoMostrarPagina(), so it is called here. Adding a
    // section to its page's layout made the page its parent, and comparing parents finds the
    // sections of this page.
    void Mostrar(PaginaTestes p)
    {
        m_abas->setCurrentWidget(Pagina(p));
        for (TSecaoTestes* s : m_secoes) {
            if (s->parentWidget() == Pagina(p)) s->AoMostrarPagina();
        }
    }

    bool VerificarComunicacao() override { return m_estado.ativo; }
    TConectorVTR1& Conector() override { return m_conector; }
    // A page that asks for the driver ends in an exception, so a test cannot pass on a made-up
    // one.
    TTestDriver& Driver() override { throw std::logic_error("no test driver in this bench"); }
    const TEstadoTestes& Estado() const override { return m_estado; }
    INotificador& Notificador() override { return *m_notificador; }
    std::shared_ptr<INotificador> NotificadorCompartilhado() override { return m_notificador->sharedInterface(); }
    QWidget* Janela() override { return &m_janela; }
    QString NumSerieTexto() const override { return QString::fromStdString(m_serie); }
    QString EnderecoTexto() const override { return QString::fromStdString(m_endereco); }
    // Keeps the text, so a test can see through EnderecoTexto() which address a page wrote.
    void DefinirEnderecoTexto(const QString& texto) override { m_endereco = texto.toStdString(); }
    const std::vector<TConfiguracaoVTR1>& DispositivosConhecidos() const override { return m_conhecidos; }
    // Counts the calls and stores nothing: a refused change must leave the count at 0, an accepted
    // one takes it to 1.
    void SalvarSelecao() override { ++salvamentos; }
    QWidget* Pagina(PaginaTestes p) override { return m_abas->widget(static_cast<int>(p)); }
    QTabWidget* Paginas() override { return m_abas; }
    void BloquearTrocaPagina(bool) override {}

    QWidget& janela() { return m_janela; }
    int salvamentos = 0;

private:
    std::string m_serie;
    std::string m_endereco;
    std::vector<TConfiguracaoVTR1> m_conhecidos;
    // Declared before the window and so destroyed after it. The sections live in the window's
    // pages and can reach the connector through Conector() until they are gone.
    TConectorVTR1 m_conector;
    TEstadoTestes m_estado;
    QWidget m_janela;
    QTabWidget* m_abas = nullptr;
    std::unique_ptr<TNotificador> m_notificador;
    // Not owned: the sections belong to the pages they were added to and are deleted with the
    // window.
    std::vector<TSecaoTestes*> m_secoes;
};

TConfiguracaoVTR1 conhecido(const char* serie, const char* ip)
{
    TConfiguracaoVTR1 c;
    c.NumSerie = serie;
    c.EnderecoIP = ip;
    return c;
}

class SecoesRede : public BancadaPrincipal {
protected:
    // Runs for each test. Both commands use "replace", which also succeeds when the address or the
    // route is already there from an earlier test.
    SecoesRede()
    {
        iniciarFrota();
        // 10.251.0.5 lives on the devices' side behind a route: reachable,
        // but no ARP answer for it reaches the console, as for an address
        // nobody holds.
        std::string dentro;
        // Inside() gives the command as separate words and Shell() takes one line, so they are
        // joined with blanks. None of the words given here has a blank of its own, so no quoting
        // is needed.
        for (const std::string& parte : s_rede->Inside({"ip", "addr", "replace", "10.251.0.5/32", "dev", "zd0"}))
            dentro += parte + " ";
        e2e::Shell(dentro);
        e2e::Shell("ip route replace 10.251.0.0/16 via 10.250.1.1 dev zc0");
    }

    // The VT-R3 and the TIRSO of the usual fleet.
    std::unique_ptr<ContextoBancada> abrirEm(const char* serie, const char* ip)
    {
        // Both devices are in the known list whichever one is opened. The address conflict test
        // needs this: it opens 1:2:3:6 and expects the serial number of the other one in the
        // message.
        auto ctx = std::make_unique<ContextoBancada>(
            serie, ip,
            std::vector<TConfiguracaoVTR1>{conhecido("1:2345:6789:7", "10.250.1.1"), conhecido("1:2:3:6", "10.250.1.4")});
        ctx->Ativar();
        return ctx;
    }
    // Searches below the given context's window, so with two contexts open the same name gives
    // each one's own control.
    template <class T> T* em(ContextoBancada& ctx, const char* nome) { return control<T>(ctx.janela(), nome); }
};

TEST_F(SecoesRede, NetmaskAndGatewayForSetBAndServerMacForTheOthers)
{
    struct Caso {
        const char* serie;
        const char* ip;
        bool conjuntoB;
    };
    for (const Caso& c : {Caso{"1:2:3:6", "10.250.1.4", true}, Caso{"1:2345:6789:7", "10.250.1.1", false}}) {
        // Each round opens its own context, and the previous one is closed and stopped before the
        // next begins.
        auto ctx = abrirEm(c.serie, c.ip);
        for (const char* nome : {"edtMascaraRede", "chkMascaraRede", "edtMascaraRedeAtu", "edtEnderecoIPGateway",
                                 "chkNenhumGateway", "edtEnderecoIPGatewayAtu"}) {
            // isHidden() tells whether the control itself was hidden. isVisible() would also be
            // false for a shown control whose page is not the current tab, and no page is brought
            // forward here.
            EXPECT_EQ(!em<QWidget>(*ctx, nome)->isHidden(), c.conjuntoB) << c.serie << " " << nome;
        }
        for (const char* nome : {"edtMacDestino", "chkMacAutomatico", "edtMacDestinoAtu"}) {
            EXPECT_EQ(!em<QWidget>(*ctx, nome)->isHidden(), !c.conjuntoB) << c.serie << " " << nome;
        }
        EXPECT_EQ(em<QLineEdit>(*ctx, "edtConfigIPNumeroSerie")->text().toStdString(), c.serie);
        EXPECT_EQ(em<QLineEdit>(*ctx, "edtEnderecoIPTerminal")->text().toStdString(), c.ip);
    }
}

TEST_F(SecoesRede, AnAddressAlreadyAnsweringIsRefusedAndAGoodOneIsReadBack)
{
    auto ctx = abrirEm("1:2:3:6", "10.250.1.4");
    ctx->Mostrar(PaginaTestes::ConfigurarIP);
    em<QCheckBox>(*ctx, "chkAlterarIPServidor")->setChecked(false);
    auto* novoIP = em<QLineEdit>(*ctx, "edtEnderecoIPTerminal");
    auto* configurar = em<QPushButton>(*ctx, "btnConfigurarIP");

    // The VT-R3 of the window's list answers there.
    novoIP->setText(QStringLiteral("10.250.1.1"));
    QTest::mouseClick(configurar, Qt::LeftButton);
    EXPECT_EQ(m_mensagens.last(), QString::fromUtf8("Conflito de IP: 10.250.1.1\nJá existe um computador ou "
                                                    "equipamento com esse IP na rede.\n(Equipamento: 1:2345:6789:7)"));
    EXPECT_NE(m_frota->Control("show 10.250.1.4 net").find("ip=10.250.1.4 "), std::string::npos);
    EXPECT_EQ(ctx->salvamentos, 0);

    // Broadcast by serial number, with mask and no gateway; read back there.
    novoIP->setText(QStringLiteral("10.251.0.5"));
    // A mouse click emits clicked() as well as toggled(); setChecked() would emit only the latter.
    QTest::mouseClick(em<QCheckBox>(*ctx, "chkMascaraRede"), Qt::LeftButton);
    em<QLineEdit>(*ctx, "edtMascaraRede")->setText(QStringLiteral("255.255.0.0"));
    QTest::mouseClick(em<QCheckBox>(*ctx, "chkUsaGateway"), Qt::LeftButton);
    QTest::mouseClick(em<QCheckBox>(*ctx, "chkNenhumGateway"), Qt::LeftButton);
    // Drops the conflict message of the first attempt, so the check below sees only what this one
    // shows. The text after << is evaluated only when the check fails, so last() is not called on
    // an empty list.
    m_mensagens.clear();
    QTest::mouseClick(configurar, Qt::LeftButton);
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_EQ(em<QLabel>(*ctx, "lblConfigIPTeste")->text(), QStringLiteral("OK! Teste funcionou"));
    EXPECT_EQ(ctx->EnderecoTexto(), QStringLiteral("10.251.0.5"));
    EXPECT_EQ(ctx->salvamentos, 1);
    // The device is looked up under its new address. The mask is the one typed, and the checked
    // "chkNenhumGateway" arrives as gateway 0.0.0.0.
    EXPECT_NE(m_frota->Control("show 10.251.0.5 net").find("mask=255.255.0.0 gateway=0.0.0.0"), std::string::npos)
        << m_frota->Control("show 10.251.0.5 net");

    // The page's serial in another form reads back as a failed test.
    em<QLineEdit>(*ctx, "edtConfigIPNumeroSerie")->setText(QStringLiteral("0001-0002-0003-0006"));
    // The two serial numbers hold the same four values, 1, 2, 3 and 6, but they are compared as
    // text, so the device's "1:2:3:6" does not match what was typed.
    QTest::mouseClick(configurar, Qt::LeftButton);
    EXPECT_EQ(em<QLabel>(*ctx, "lblConfigIPTeste")->text(),
              QStringLiteral("Teste falhou: IP 10.251.0.5 retornou num.série 1:2:3:6 mas deveria ser "
                             "0001-0002-0003-0006"));
}

// Gives four texts for any row, with an empty one where there is no cell, so callers can index 1
// to 3 without checking the length.
QStringList linhaDaGrade(TBrevanorGrid* grade, int linha)
{
    QStringList textos;
    for (int col = 0; col < 4; ++col) {
        const TCelula* celula = grade->grade().cellAt(linha, col);
        textos << (celula ? QString::fromStdString(celula->text()) : QString());
    }
    return textos;
}

TEST_F(SecoesRede, KeypadCardAndHeartbeatBecomeRows)
{
    auto ctx = abrirEm("1:2:3:6", "10.250.1.4");
    auto* grade = em<TBrevanorGrid>(*ctx, "grdNotificacoes");
    struct Passo {
        const char* comando;  // after "notify 10.250.1.4 "
        const char* tipo;     // nullptr: no row
        const char* detalhe;
    };
    // %23 is the percent-encoded '#', so the keypad command "12%23 3" must show as "12#" followed
    // by (3).
    const Passo passos[] = {
        {"heartbeat", nullptr, nullptr},  // ignored while "Ignorar heartbeat" is checked
        {"keypad 12%23 3", "Teclado", "\"12#\" (3)"},
        {"card 2 1 - 01020304", "Cartão", "(2-MiFARE) 01020304:"},
    };
    for (const Passo& p : passos) {
        // Counted before the command is sent, so the wait below ends on a row added after it, not
        // on one already there.
        const int antes = grade->grade().rowCount();
        ASSERT_EQ(m_frota->Control(std::string("notify 10.250.1.4 ") + p.comando).rfind("ok", 0), 0u) << p.comando;
        if (!p.tipo) continue;
        ASSERT_TRUE(QTest::qWaitFor([&] { return grade->grade().rowCount() > antes; }, 5000)) << p.comando;
        const QStringList linha = linhaDaGrade(grade, grade->grade().rowCount() - 1);
        EXPECT_EQ(linha[1], QStringLiteral("10.250.1.4"));
        EXPECT_EQ(linha[2].toStdString(), p.tipo);
        EXPECT_EQ(linha[3].toStdString(), p.detalhe);
    }
    // "Mostrar automatic." brought the page forward.
    EXPECT_EQ(ctx->Paginas()->currentWidget(), ctx->Pagina(PaginaTestes::Notificacoes));
    // Two rows for three commands. The heartbeat step is not waited for, so this total is what
    // shows that it added none.
    EXPECT_EQ(grade->grade().rowCount(), 2);

    em<QCheckBox>(*ctx, "chkIgnorarHeartbeat")->setChecked(false);
    ASSERT_EQ(m_frota->Control("notify 10.250.1.4 heartbeat sync").rfind("ok", 0), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grade->grade().rowCount() == 3; }, 5000));
    EXPECT_EQ(linhaDaGrade(grade, 2)[2], QStringLiteral("Heartbeat (sincr.)"));
}

TEST_F(SecoesRede, DebugHookListsDatagramsUntilTheWindowCloses)
{
    auto ctx = abrirEm("1:2:3:6", "10.250.1.4");
    auto* grade = em<TBrevanorGrid>(*ctx, "grdNotificacoes");
    em<QCheckBox>(*ctx, "chkDebugIP")->setChecked(true);
    EXPECT_EQ(ctx->Conector().LerNumSerie(), "1:2:3:6");
    // Reading the serial number takes a request and an answer, so at least two rows are due. They
    // arrive through the event loop, after LerNumSerie() has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grade->grade().rowCount() >= 2; }, 5000));
    bool enviado = false, recebido = false;
    // All rows are searched because other datagrams may be listed too. Column 1 is the address,
    // column 2 the direction and column 3 the bytes. The request must match whole, the answer only
    // by its first four bytes, since more follow.
    for (int i = 0; i < grade->grade().rowCount(); ++i) {
        const QStringList linha = linhaDaGrade(grade, i);
        if (linha[1] != QStringLiteral("10.250.1.4")) continue;
        // The clear serial request, and its answer.
        enviado = enviado || (linha[2] == QStringLiteral("<=") && linha[3] == QStringLiteral("10 00 02 00"));
        recebido = recebido || (linha[2] == QStringLiteral("=>") && linha[3].startsWith(QStringLiteral("11 00 02 00")));
    }
    EXPECT_TRUE(enviado);
    EXPECT_TRUE(recebido);

    // Switched off, nothing more comes.
    em<QCheckBox>(*ctx, "chkDebugIP")->setChecked(false);
    // The hook has one owner at a time, a context, and none once the switch of the owning window
    // is off.
    EXPECT_EQ(GanchoDepuracao::Dono(), nullptr);
    em<QCheckBox>(*ctx, "chkDebugIP")->setChecked(true);
    EXPECT_EQ(GanchoDepuracao::Dono(), static_cast<TContextoTestes*>(ctx.get()));
    {
        // Another tests window takes the hook; this one's switch shows it.
        auto outro = abrirEm("1:2345:6789:7", "10.250.1.1");
        em<QCheckBox>(*outro, "chkDebugIP")->setChecked(true);
        EXPECT_EQ(GanchoDepuracao::Dono(), static_cast<TContextoTestes*>(outro.get()));
        EXPECT_FALSE(em<QCheckBox>(*ctx, "chkDebugIP")->isChecked());
        // Taken back before "outro" goes out of scope, so its destructor closes a window that no
        // longer owns the hook. That close must not clear the new owner.
        em<QCheckBox>(*ctx, "chkDebugIP")->setChecked(true);
    }
    // The other window closing leaves this one's hook alone.
    EXPECT_EQ(GanchoDepuracao::Dono(), static_cast<TContextoTestes*>(ctx.get()));
    // Closes only the sections. The connector goes on running, so the serial number read below
    // still causes datagrams that a hook left in place would list.
    ctx->Fechar();
    EXPECT_EQ(GanchoDepuracao::Dono(), nullptr);
    EXPECT_FALSE(em<QCheckBox>(*ctx, "chkDebugIP")->isChecked());
    // Gives rows already under way time to arrive before the count is taken. The second wait gives
    // late ones the same chance, as their absence can only be seen by waiting.
    QTest::qWait(300);
    const int depois = grade->grade().rowCount();
    ctx->Conector().LerNumSerie();
    QTest::qWait(300);
    EXPECT_EQ(grade->grade().rowCount(), depois);
}

}  // namespace
}  // namespace zeda::gui
