// Monitoring and the port-in-use view of the main window against a
// simulated fleet.

#include "BancadaPrincipal.h"

#include "app/ColunasEquipamento.h"
#include "protocol/TComunicadorVTR1.h"
#include "ui/main/IconesZEDA.h"
#include "ui/main/TBarraStatus.h"
#include "ui/main/TListaEquipamentos.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zeda::gui {
namespace {

// Drives the main window through time: rows that age while devices fall silent, and a start with
// the command port already taken. Monitoring is switched by a click on status panel 0. The tests
// then call the ageing tick themselves through envelhecer() and silence devices through the
// fleet's control channel, so the number of missed rounds is known. In the port test a
// PortaOcupada holds the port before the window opens, and the window must recover by itself once
// it is released.
class MonitorPrincipal : public BancadaPrincipal {
protected:
    TBarraStatus* status() { return c<TBarraStatus>("stbStatus"); }
    void clicarPainel(int painel)
    {
        QTest::mouseClick(status(), Qt::LeftButton, Qt::NoModifier, status()->retanguloPainel(painel).center());
    }
    // One ageing tick, then time for the answers to its discovery round to
    // come back through the notifier.
    void envelhecer()
    {
        janela().envelhecer();
        // qWait keeps the event loop running, which the notifier needs to deliver the answers; a
        // plain sleep would hold them back.
        QTest::qWait(600);
    }
    // A discovery round outside the ageing ticks.
    static void repetirDescoberta() { TComunicadorVTR1::Obter().RepetirDescoberta(); }
};

TEST_F(MonitorPrincipal, GreysADeviceThatStopsAnsweringAndRestoresItsPicture)
{
    iniciarFrota();
    abrir();
    // Taken before monitoring starts, to check both the suffix added now and the return to the
    // plain caption at the end.
    const QString base = janela().tituloBase();
    clicarPainel(0);
    ASSERT_TRUE(janela().monitorando());
    EXPECT_EQ(status()->texto(0), QStringLiteral("Monitorar: sim"));
    EXPECT_TRUE(status()->rebaixado(0));
    EXPECT_EQ(janela().windowTitle(), base + QStringLiteral(" (Monitorando)"));
    EXPECT_FALSE(c<QToolButton>("btnRecarregar")->isEnabled());
    EXPECT_FALSE(c<QAction>("popRecarregar")->isEnabled());
    QTest::qWait(600);  // the answers to the first round

    // rfind with position 0 can match only at the start, so this tests that the reply begins with
    // "ok".
    ASSERT_EQ(m_frota->Control("silent 10.250.1.4 on").rfind("ok", 0), 0u);
    envelhecer();  // every row marked unseen; the others answer again
    envelhecer();  // the silent one is greyed
    // The greyed picture is the same one that old firmware gets. This device normally shows
    // IMG_SEM_SONDA, so the change can be seen.
    EXPECT_EQ(imagem("1:2:3:6"), IMG_ANTIGO);
    EXPECT_EQ(imagem("1:2345:6789:7"), IMG_APLICACAO);
    EXPECT_EQ(imagem("1:2:3:4"), IMG_BOOT_LOADER);

    ASSERT_EQ(m_frota->Control("silent 10.250.1.4 off").rfind("ok", 0), 0u);
    repetirDescoberta();
    // The answer arrives at some later moment, so the test polls for up to 5 seconds instead of
    // checking once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return imagem("1:2:3:6") == IMG_SEM_SONDA; }, 5000));

    // Silent for good: greyed, then removed.
    ASSERT_EQ(m_frota->Control("silent 10.250.1.4 on").rfind("ok", 0), 0u);
    envelhecer();
    envelhecer();
    EXPECT_EQ(imagem("1:2:3:6"), IMG_ANTIGO);
    // The third tick without an answer: the first marks the row, the second greys it, the third
    // removes it. The answer received in between had started the count again.
    envelhecer();
    EXPECT_EQ(linha("1:2:3:6"), nullptr);
    EXPECT_EQ(status()->texto(3), QStringLiteral("3 equipamento(s)"));

    // A device that appears while monitoring gets its row at once.
    e2e::SimulatedFleet outraPorta({"ip=127.0.0.2 serial=3:0:0:1 model=Helion version=1.00.36 port=5600"});
    repetirDescoberta();
    ASSERT_TRUE(QTest::qWaitFor([this] { return linha("3:0:0:1") != nullptr; }, 5000));
    EXPECT_EQ(textos("3:0:0:1").value(COL_TIPO), QStringLiteral("Helion"));
    EXPECT_EQ(c<TListaEquipamentos>("lstEquipamentos")->headerItem()->text(COL_IP), QStringLiteral("IP:Porta"));
    // Three rows were left after the removal, and the new device makes four.
    EXPECT_EQ(status()->texto(3), QStringLiteral("4 equipamento(s)"));

    clicarPainel(0);
    EXPECT_FALSE(janela().monitorando());
    EXPECT_EQ(status()->texto(0), QStringLiteral("Monitorar: não"));
    EXPECT_FALSE(status()->rebaixado(0));
    EXPECT_EQ(janela().windowTitle(), base);
    EXPECT_TRUE(c<QToolButton>("btnRecarregar")->isEnabled());
    EXPECT_FALSE(TComunicadorVTR1::Existe());  // the monitoring connection is gone
}

// Holds UDP port 5546 the way another program would.
class PortaOcupada {
public:
    PortaOcupada()
    {
        // Neither call throws on failure; the outcome is kept in m_ligada. If socket() returns -1,
        // bind() fails on it too, so the one flag covers both steps.
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        // Zeroed, so sin_addr stays INADDR_ANY and the port is taken on all local IPv4 addresses.
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_port = htons(PORTA_COMANDOS);
        m_ligada = ::bind(m_socket, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) == 0;
    }
    ~PortaOcupada() { liberar(); }
    // A copy would close the same descriptor a second time.
    PortaOcupada(const PortaOcupada&) = delete;
    PortaOcupada& operator=(const PortaOcupada&) = delete;

    bool ligada() const { return m_ligada; }
    void liberar()
    {
        if (m_socket >= 0) ::close(m_socket);
        // Marks the socket as closed, so the destructor does nothing after an early liberar().
        // m_ligada keeps the result of the bind.
        m_socket = -1;
    }

private:
    int m_socket = -1;
    bool m_ligada = false;
};

TEST_F(MonitorPrincipal, PortInUseShowsTheViewAndRecoversWhenThePortFrees)
{
    iniciarFrota();
    // Must come before abrir(), so that the window finds the port taken on its first attempt.
    PortaOcupada ocupada;
    ASSERT_TRUE(ocupada.ligada());
    abrir();
    EXPECT_TRUE(janela().portaEmUsoVisivel());
    EXPECT_EQ(c<QLabel>("lblPortaEmUso1")->text(),
              QStringLiteral("A porta 5546/udp está sendo usada por outra aplicação."));
    EXPECT_TRUE(c<QLabel>("lblPortaEmUso1")->isVisible());
    for (const char* nome : {"btnTestes", "btnConfigs", "btnAtualizar"})
        EXPECT_FALSE(c<QToolButton>(nome)->isEnabled()) << nome;
    for (const char* nome :
         {"mnuSelecionarTodos", "mnuCopiarLista", "mnuAdicionarEquipamento", "mnuVerConfigStatus", "mnuResetCompleto"})
        EXPECT_FALSE(c<QAction>(nome)->isEnabled()) << nome;
    EXPECT_FALSE(c<QMenu>("mnuAvancado")->isEnabled());
    // Reload stays available while the commands checked above are disabled.
    EXPECT_TRUE(c<QToolButton>("btnRecarregar")->isEnabled());

    // Monitoring waits for the retries.
    clicarPainel(0);
    // The click has no effect while the port is taken, unlike in the test above, where the same
    // click starts monitoring.
    EXPECT_FALSE(janela().monitorando());

    ocupada.liberar();
    // Nothing is clicked after the release: the window's own retries must notice the free port
    // within 10 seconds and fill the list.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !janela().portaEmUsoVisivel(); }, 10000));
    EXPECT_EQ(c<TListaEquipamentos>("lstEquipamentos")->quantidade(), 4);
    for (const char* nome : {"btnTestes", "btnConfigs", "btnAtualizar"})
        EXPECT_TRUE(c<QToolButton>(nome)->isEnabled()) << nome;
    EXPECT_TRUE(c<QAction>("mnuCopiarLista")->isEnabled());
    EXPECT_TRUE(c<QMenu>("mnuAvancado")->isEnabled());
    // A retry that still ran would raise this counter during the wait, so an equal value shows
    // that they ended.
    const int recargas = janela().recargas();
    QTest::qWait(600);
    EXPECT_EQ(janela().recargas(), recargas);  // the retries stopped
}

}  // namespace
}  // namespace zeda::gui
