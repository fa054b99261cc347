/*
 * Provides the bench for tests of the test window: a network namespace holding the device
 * addresses, a fleet of simulated devices inside it, and the window itself. The namespace is
 * created once per suite, while fleet and window belong to a single test. Opening the window
 * starts the default fleet unless the test has already started its own. The simulator can be
 * queried over its control channel, and the command line tool runs on the same settings file as
 * the window.
 */
#include "BancadaTestes.h"

#include "app/ConfiguracaoZEDA.h"
#include "app/TTestDriver.h"
#include "tests/e2e/Process.h"

#include <QDir>
#include <QTest>

#include <sstream>

namespace zeda::gui {
namespace {

// The line given to the simulator repeats model, serial and address, so the four fields of an
// entry must be changed together.
struct DispositivoFrota {
    const char* modelo;
    const char* serie;
    const char* ip;
    const char* linha;
};

const DispositivoFrota FROTA[] = {
    {"PAXEL", "1:2:3:1", "10.250.1.1", "ip=10.250.1.1 serial=1:2:3:1 model=PAXEL version=1.00.40"},
    {"VT-R1", "1:2:3:2", "10.250.1.2", "ip=10.250.1.2 serial=1:2:3:2 model=VT-R1 version=1.00.31"},
    {"ORIM40", "1:2:3:3", "10.250.1.3", "ip=10.250.1.3 serial=1:2:3:3 model=ORIM40 version=1.00.38"},
    {"VT-R3", "1:2:3:4", "10.250.1.4", "ip=10.250.1.4 serial=1:2:3:4 model=VT-R3 version=1.00.31"},
    {"TIRSO", "1:2:3:5", "10.250.1.5", "ip=10.250.1.5 serial=1:2:3:5 model=TIRSO version=1.00.37"},
    {"Helion", "1:2:3:6", "10.250.1.6", "ip=10.250.1.6 serial=1:2:3:6 model=Helion version=1.00.38"},
};

// Returns the first match, so each model may appear only once in the table. An unknown name throws
// instead of returning some other device.
const DispositivoFrota& doModelo(const std::string& modelo)
{
    for (const DispositivoFrota& d : FROTA)
        if (modelo == d.modelo) return d;
    throw std::invalid_argument("no fleet device of model " + modelo);
}

}  // namespace

e2e::DeviceNamespace* BancadaTestes::s_rede = nullptr;

void BancadaTestes::SetUpTestSuite()
{
    std::vector<std::string> enderecos = e2e::AddressRange("10.250.1.1", 8);
    for (std::string& e : enderecos)
        e += "/16";
    s_rede = new e2e::DeviceNamespace("10.250.0.1/16", enderecos);
}

void BancadaTestes::TearDownTestSuite()
{
    delete s_rede;
    s_rede = nullptr;
}

BancadaTestes::BancadaTestes() = default;

BancadaTestes::~BancadaTestes()
{
    // The window goes first, while the devices it may be talking to still run.
    m_janela.reset();
    m_frota.reset();
}

std::vector<std::string> BancadaTestes::frota()
{
    std::vector<std::string> linhas;
    for (const DispositivoFrota& d : FROTA)
        linhas.emplace_back(d.linha);
    return linhas;
}

// A test that wants other devices calls this before opening the window. The namespace must exist
// by then, as its pointer is handed to the fleet.
void BancadaTestes::iniciarFrota(const std::vector<std::string>& linhas)
{
    // The devices send frames from port 5548 of their namespace, as real ones do;
    // without an image socket the simulator's frames go nowhere.
    m_frota = std::make_unique<e2e::SimulatedFleet>(linhas, std::vector<std::string>{"--image-port", "5548"}, s_rede);
}

std::string BancadaTestes::serieDoModelo(const std::string& modelo)
{
    return doModelo(modelo).serie;
}

std::string BancadaTestes::ipDoModelo(const std::string& modelo)
{
    return doModelo(modelo).ip;
}

std::string BancadaTestes::arquivoConfig() const
{
    return QDir(m_pasta.path()).filePath(QStringLiteral("ZEDA.ini")).toStdString();
}

void BancadaTestes::abrirSemDispositivo()
{
    if (!m_frota) iniciarFrota();
    m_janela = std::make_unique<TFormTestes>(arquivoConfig(), nullptr, m_fabrica);
    TListaConfigVTR1 conhecidos;
    // The known devices come from the fixed table, even when the test started a fleet of its own.
    for (const DispositivoFrota& d : FROTA)
        conhecidos.push_back({d.serie, d.ip, 5546, false, {}});
    m_janela->DefinirConhecidos(std::move(conhecidos));
    m_janela->MontarSelecao();
}

// The ASSERT checks only leave this method, not the calling test, which goes on unless it looks
// for a fatal failure itself.
void BancadaTestes::abrir(const std::string& modelo, bool ativar)
{
    abrirSemDispositivo();
    const DispositivoFrota& d = doModelo(modelo);
    m_janela->DefinirDispositivo(QString::fromLatin1(d.serie), QString::fromLatin1(d.ip));
    if (ativar) m_janela->AtivarComunicacao();
    m_janela->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_janela.get()));
    if (ativar) {
        // The captured messages are added to the failure output, since they tell why the driver
        // did not start.
        ASSERT_TRUE(m_janela->Driver().Started()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
    }
}

// Needs a running fleet, so it must come after iniciarFrota() or one of the opening methods.
std::string BancadaTestes::controle(const std::string& comando)
{
    return m_frota->Control(comando);
}

// Splits the answer at white space and returns what follows "campo=" in the first word that begins
// with it: from "model=PAXEL version=1.00.40", "version" gives "1.00.40". A missing field and an
// empty value both give an empty string.
std::string BancadaTestes::campoDoSimulador(const std::string& ip, const std::string& campo)
{
    std::istringstream linha(controle("show " + ip));
    std::string palavra;
    while (linha >> palavra)
        if (palavra.rfind(campo + "=", 0) == 0) return palavra.substr(campo.size() + 1);
    return {};
}

e2e::CommandResult BancadaTestes::cli(std::vector<std::string> argumentos)
{
    // Program and settings file go in front, so callers pass only the command and its arguments.
    argumentos.insert(argumentos.begin(), {e2e::CliPath(), "--settings", arquivoConfig()});
    return e2e::RunCommand(argumentos);
}

}  // namespace zeda::gui
