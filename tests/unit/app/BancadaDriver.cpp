/*
 * Builds and takes down the process-wide state around each driver test: executable path, clock,
 * log listener and driver connector. The constructor points them at a temporary folder and the
 * test's own network, and the destructor undoes this, finishing the connector before its listener
 * and clock go. Logged lines are gathered under a lock and handed out as copies.
 */
#include "BancadaDriver.h"

#include "app/DriverEquipamento.h"
#include "app/RegistroDriver.h"
#include "support/Caminhos.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

namespace zeda::teste {

namespace fs = std::filesystem;

BancadaDriver::BancadaDriver()
{
    std::string modelo = (fs::temp_directory_path() / "zeda-driver-XXXXXX").string();
    // mkdtemp writes the generated name over the X characters, so it needs a modifiable string.
    m_pasta = ::mkdtemp(modelo.data());
    fs::create_directories(m_pasta / "config");
    fs::create_directories(m_pasta / "logs");
    fs::create_directories(m_pasta / "bin");
    setExecutablePathForTesting((m_pasta / "bin" / "unit_app").string());
    DefinirRelogioDriver(amb.relogio);
    OuvirRegistroDriver([this](const std::string& linha) {
        std::lock_guard g(m_lock);
        m_linhas.push_back(linha);
    });
    // The driver connector outlives every test: forget what another left.
    PrepararConectorDriver("0.0.0.0", 0);
    ConectorDriver().DefinirTimeout(0);
    ConectorDriver().DefinirTempoResposta(0);
}

BancadaDriver::~BancadaDriver()
{
    FinalizarConectorDriver();
    OuvirRegistroDriver({});
    DefinirRelogioDriver(nullptr);
    DefinirPortaTFTP(ClienteTftp::PORTA_PADRAO);
    DefinirSenhaEquipamento("");
    setExecutablePathForTesting("");
    std::error_code erro;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_pasta, erro);
}

std::vector<std::string> BancadaDriver::Linhas()
{
    std::lock_guard g(m_lock);
    return m_linhas;
}

int BancadaDriver::Contar(const std::string& linha)
{
    const std::vector<std::string> todas = Linhas();
    // Whole lines are compared, not parts of them.
    return static_cast<int>(std::count(todas.begin(), todas.end(), linha));
}

void BancadaDriver::UmaTransmissaoPorComando()
{
    ConectorDriver().DefinirTimeout(100);
}

}  // namespace zeda::teste
