// The main window's actions that drive a device: invoking and ending its boot
// loader, the full reset and restoring its saved configurations, against the
// simulated fleet.

#include "BancadaPrincipal.h"

#include "app/ArquivoConfigEquipamento.h"
#include "app/ColunasEquipamento.h"
#include "app/DriverEquipamento.h"
#include "support/Caminhos.h"
#include "ui/main/IconesZEDA.h"
#include "ui/main/TListaEquipamentos.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <mutex>

namespace zeda::gui {
namespace {

// A VT-R1 whose server entry and configuration 3 are its own, beside the
// usual fleet.
constexpr const char* kSerie = "1:2:3:9";
constexpr const char* kEndereco = "10.250.1.5";

class DispositivoPrincipal : public BancadaPrincipal {
protected:
    DispositivoPrincipal()
    {
        // The driver log and the devices' saved files go to the test's folder.
        const QDir pasta(m_pasta.path());
        for (const char* sub : {"bin", "config", "logs"})
            pasta.mkpath(QString::fromLatin1(sub));
        setExecutablePathForTesting(pasta.filePath(QStringLiteral("bin/zeda")).toStdString());
        OuvirRegistroDriver([this](const std::string& linha) {
            std::lock_guard g(m_lock);
            m_registro.push_back(linha);
        });
    }
    void SetUp() override
    {
        std::vector<std::string> linhas = frota();
        linhas.push_back(std::string("ip=") + kEndereco + " serial=" + kSerie +
                         " model=VT-R1 version=1.00.20 server=10.250.0.77 servermac=00:11:22:33:44:55 cfg3=7/7");
        iniciarFrota(linhas);
        OpcoesZEDA o = opcoes();
        // The simulated devices restart at once.
        o.PausaBootLoaderMs = 50;
        o.PausaReinicioMs = 50;
        o.PausaRecarregarMs = 50;
        abrir(o);
    }
    ~DispositivoPrincipal() override
    {
        OuvirRegistroDriver({});
        setExecutablePathForTesting("");
    }

    void selecionar(const char* serie)
    {
        auto* lista = c<TListaEquipamentos>("lstEquipamentos");
        lista->clearSelection();
        QTreeWidgetItem* l = linha(serie);
        ASSERT_NE(l, nullptr) << serie;
        lista->setCurrentItem(l);
        l->setSelected(true);
    }
    // One line of the simulator's view of the device.
    std::string mostrar(const std::string& secao = "")
    {
        return m_frota->Control(std::string("show ") + kEndereco + (secao.empty() ? "" : " " + secao));
    }
    std::vector<std::string> registro()
    {
        std::lock_guard g(m_lock);
        return m_registro;
    }
    bool registrou(const std::string& linha)
    {
        const std::vector<std::string> r = registro();
        return std::find(r.begin(), r.end(), linha) != r.end();
    }

    std::mutex m_lock;
    std::vector<std::string> m_registro;
};

TEST_F(DispositivoPrincipal, BootLoaderIsInvokedFromThePopUpMenuAndEndedFromTheMenu)
{
    selecionar(kSerie);
    c<QAction>("popInvocarBootLoader")->trigger();
    EXPECT_NE(mostrar().find(" mode=boot "), std::string::npos) << mostrar();
    const QStringList noBootLoader = textos(kSerie);
    ASSERT_EQ(noBootLoader.size(), NUM_COLUNAS_LISTA);
    EXPECT_EQ(noBootLoader[COL_TIPO], QStringLiteral("VT-R1"));
    EXPECT_EQ(noBootLoader[COL_VERSAO], QStringLiteral("---"));
    EXPECT_EQ(imagem(kSerie), IMG_BOOT_LOADER);
    EXPECT_FALSE(janela().emBootLoader());

    // The Reload kept the row selected, so the reset goes to the same device.
    c<QAction>("mnuResetBootLoader")->trigger();
    EXPECT_NE(mostrar().find(" mode=app "), std::string::npos) << mostrar();
    EXPECT_EQ(textos(kSerie).value(COL_VERSAO), QStringLiteral("1.00.20"));
    EXPECT_TRUE(janela().emBootLoader());
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DispositivoPrincipal, FullResetNeedsARowAndPutsTheServerBack)
{
    c<TListaEquipamentos>("lstEquipamentos")->clearSelection();
    c<QAction>("mnuResetCompleto")->trigger();
    EXPECT_EQ(m_mensagens.texts(), textosDe({"Selecione um item"}));
    EXPECT_TRUE(registro().empty());

    m_mensagens.clear();
    const std::string redeAntes = mostrar("net");
    ASSERT_NE(redeAntes.find("server0=10.250.0.77/00:11:22:33:44:55"), std::string::npos) << redeAntes;
    selecionar(kSerie);
    // Seen from inside the action's wait: the panel says what is going on.
    QString textoDurante;
    bool visivelDurante = false;
    QTimer::singleShot(0, &janela(), [&] {
        visivelDurante = c<QWidget>("pnlProgresso")->isVisible();
        textoDurante = c<QLabel>("lblProgresso")->text();
    });
    c<QAction>("popResetCompleto")->trigger();
    EXPECT_TRUE(visivelDurante);
    EXPECT_EQ(textoDurante, QStringLiteral("Resetando..."));
    EXPECT_FALSE(c<QWidget>("pnlProgresso")->isVisible());

    // The device went through its boot loader with its server blanked, and
    // came back to its application with the server it had.
    EXPECT_TRUE(registrou("-- AlterarIpServidor: OK"));
    EXPECT_TRUE(registrou("-- AguardarRespostaBootLoader: OK"));
    EXPECT_NE(mostrar().find(" mode=app "), std::string::npos) << mostrar();
    EXPECT_EQ(mostrar("net"), redeAntes);
    EXPECT_EQ(textos(kSerie).value(COL_VERSAO), QStringLiteral("1.00.20"));
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();

    // A device that does not answer its network settings ends the reset
    // before anything is changed: the handler shows the failure, the panel
    // goes and no Reload follows.
    ASSERT_EQ(m_frota->Control(std::string("silent ") + kEndereco + " on"), "ok 1");
    selecionar(kSerie);
    const int recargas = janela().recargas();
    const std::size_t linhas = registro().size();
    c<QAction>("mnuResetCompleto")->trigger();
    EXPECT_EQ(m_mensagens.texts(), textosDe({"Timeout (cmd 1, 4)"}));
    EXPECT_FALSE(c<QWidget>("pnlProgresso")->isVisible());
    EXPECT_EQ(janela().recargas(), recargas);
    EXPECT_EQ(registro().size(), linhas);
}

TEST_F(DispositivoPrincipal, RestoreNeedsTheSavedFileAndWritesItsValues)
{
    selecionar(kSerie);
    const std::string redeAntes = mostrar("net");
    c<QAction>("mnuRestaurarConfiguracoes")->trigger();
    EXPECT_EQ(m_mensagens.texts(), textosDe({"Não foi possível restaurar as configurações."}));
    // Nothing was sent: the server entry is untouched.
    EXPECT_EQ(mostrar("net"), redeAntes);

    // The saved file names another server and configuration 3 at 300 (default
    // 100); the device has 7 by now.
    m_mensagens.clear();
    DadosIP dados;
    TextoParaIP("10.250.0.88", dados.IPServidor);
    dados.MACServidor = {0x00, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e};
    const std::vector<ConfiguracaoSalva> salvas = {{1, 1}, {2, 2}, {300, 100}};
    GravarArquivoConfigEquipamento(CaminhoArquivoConfigEquipamento(kSerie), dados, salvas);
    c<QAction>("popRestaurarConfiguracoes")->trigger();
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
    const std::string configs = mostrar("configs");
    EXPECT_NE(configs.find(" 1=0x0001/0x0001 2=0x0002/0x0002 3=0x012C/0x0064 "), std::string::npos) << configs;
    EXPECT_NE(mostrar("net").find("server0=10.250.0.88/00:0a:0b:0c:0d:0e"), std::string::npos) << mostrar("net");
}

}  // namespace
}  // namespace zeda::gui
