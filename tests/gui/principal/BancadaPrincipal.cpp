/*
 * Sets up what a main window test needs and reads the window back for it. The suite shares one
 * device namespace, and each test starts its own simulated fleet in it. The fleet has to run
 * before abrir(), which returns once the first reload is counted. The helpers after that use the
 * window without checking it, so they need abrir() first. Rows are looked up by serial number on
 * each call, so no row pointer is kept across a reload.
 */
#include "BancadaPrincipal.h"

#include "ui/main/TListaEquipamentos.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

namespace zeda::gui {

e2e::DeviceNamespace* BancadaPrincipal::s_rede = nullptr;

// One device namespace for the whole suite: the veth pair goes away with it
// only some time after, and a second one would need the same names.
void BancadaPrincipal::SetUpTestSuite()
{
    // frota() uses the first four of the six addresses; the others are left for devices a test
    // adds.
    std::vector<std::string> enderecos = e2e::AddressRange("10.250.1.1", 6);
    for (std::string& e : enderecos)
        e += "/16";
    s_rede = new e2e::DeviceNamespace("10.250.0.1/16", enderecos);
}

void BancadaPrincipal::TearDownTestSuite()
{
    delete s_rede;
    s_rede = nullptr;
}

BancadaPrincipal::BancadaPrincipal()
{
    // The sort column is static, so one chosen by an earlier test would otherwise carry over into
    // this one.
    TListaEquipamentos::definirColunaOrdenacao(0);
}

BancadaPrincipal::~BancadaPrincipal()
{
    // The window goes first, while the devices it talks to still exist.
    m_janela.reset();
    m_frota.reset();
}

std::vector<std::string> BancadaPrincipal::frota()
{
    return {
        "ip=10.250.1.1 serial=1:2345:6789:7 model=VT-R3 version=1.00.31 hw=2 bootloader=7 cpu=5 "
        "mask=255.255.0.0 gateway=10.250.0.254 server=10.250.0.1 mac=00:0a:0b:0c:0d:0e",
        "ip=10.250.1.2 serial=1:2:3:4 model=PAXEL mode=boot bootloader=4 cpu=2 hw=3",
        "ip=10.250.1.3 serial=1:2:3:5 model=VT-R1 version=1.00.15 probe=no server=10.9.9.9",
        "ip=10.250.1.4 serial=1:2:3:6 model=TIRSO version=1.00.30 probe=no server=10.250.0.1 cfg1=0x12/0x34 "
        "cfg2=5/5 status1=0x1000 status2=0xABCD",
    };
}

void BancadaPrincipal::iniciarFrota(const std::vector<std::string>& linhas)
{
    m_frota = std::make_unique<e2e::SimulatedFleet>(linhas, std::vector<std::string>{}, s_rede);
}

std::string BancadaPrincipal::arquivoConfig() const
{
    return QDir(m_pasta.path()).filePath(QStringLiteral("ZEDA.ini")).toStdString();
}

OpcoesZEDA BancadaPrincipal::opcoes() const
{
    OpcoesZEDA o;
    o.ArquivoConfig = arquivoConfig();
    o.PastaIdioma = m_pasta.path();
    o.Localidade = QStringLiteral("pt_BR");
    // One hour, far longer than a test, so the timer does not age devices in the middle of one.
    o.IntervaloEnvelhecimentoMs = 3600 * 1000;
    o.IntervaloNovaTentativaMs = 200;
    // Devices on loopback answer on port 5600, beside the console's 5546.
    o.PortasExtras = {5600};
    TRedeVTR1 loopback;
    TextoParaIP("127.0.0.0", loopback.Endereco);
    TextoParaIP("255.0.0.0", loopback.Mascara);
    o.RedesExtras = {loopback};
    return o;
}

void BancadaPrincipal::abrir(OpcoesZEDA o)
{
    m_janela = std::make_unique<TFormZEDAPrincipal>(std::move(o));
    m_janela->show();
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_janela.get()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_janela->recargas() >= 1; }, 30000));
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

void BancadaPrincipal::recarregarEEsperar()
{
    // Read before the click, so that a reload finishing during the click still counts.
    const int antes = m_janela->recargas();
    QTest::mouseClick(c<QWidget>("btnRecarregar"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this, antes] { return m_janela->recargas() > antes; }, 30000));
}

QTreeWidgetItem* BancadaPrincipal::linha(const char* serie)
{
    return c<TListaEquipamentos>("lstEquipamentos")->procurar(QString::fromLatin1(serie));
}

int BancadaPrincipal::imagem(const char* serie)
{
    QTreeWidgetItem* l = linha(serie);
    // -1 for a missing row makes the caller's comparison fail instead of reading through a null
    // pointer.
    return l ? TListaEquipamentos::imagem(l) : -1;
}

QStringList BancadaPrincipal::textos(const char* serie)
{
    // Stays empty when the serial is not listed, so callers check the size before indexing.
    QStringList lista;
    if (QTreeWidgetItem* l = linha(serie)) {
        for (int col = 0; col < l->columnCount(); ++col)
            lista << l->text(col);
    }
    return lista;
}

}  // namespace zeda::gui
