#pragma once

// The test bed of the hardware tests window: a settings file of the test's
// own, a device namespace joined to the test's by a veth link (devices on
// their own port 5546, frames from 5548), a varied simulated fleet in it, and the tests window
// opened on one chosen device with every fleet device handed over as known,
// communication switched on.
//
// The tests run inside netns-run, so nothing they send leaves the machine.
// Test thread only.

#include "GuiTest.h"
#include "tests/e2e/Fleet.h"
#include "tests/e2e/TestBed.h"
#include "ui/tests/TFormTestes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zeda::gui {

inline QStringList listaDe(std::initializer_list<const char*> textos)
{
    QStringList lista;
    for (const char* t : textos)
        lista << QString::fromUtf8(t);
    return lista;
}

inline bool contem(const std::string& texto, const std::string& parte)
{
    return texto.find(parte) != std::string::npos;
}

class BancadaTestes : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    BancadaTestes();
    ~BancadaTestes() override;

    // One device of each model the window lays out differently, at
    // 10.250.1.1 onwards: PAXEL 1:2:3:1, VT-R1 1:2:3:2, ORIM40 1:2:3:3,
    // VT-R3 1:2:3:4, TIRSO 1:2:3:5, Helion 1:2:3:6.
    static std::vector<std::string> frota();
    // Starts the fleet (`frota()` unless lines are given); abrir does it when
    // it was not done.
    void iniciarFrota(const std::vector<std::string>& linhas = frota());

    // The serial and address of the first fleet device of that model ("PAXEL").
    static std::string serieDoModelo(const std::string& modelo);
    static std::string ipDoModelo(const std::string& modelo);

    // Creates the window with the fleet as known devices, puts the chosen
    // device in the header and, when `ativar`, switches communication on;
    // then shows it.
    void abrir(const std::string& modelo, bool ativar = true);
    // The window alone, nothing chosen, nothing switched on.
    void abrirSemDispositivo();

    TFormTestes& janela() { return *m_janela; }
    template <class T> T* c(const char* nome) { return control<T>(*m_janela, nome); }
    // A control command of the simulator and its answer line.
    std::string controle(const std::string& comando);
    // A field ("received=12" gives "12") of `show DEV`.
    std::string campoDoSimulador(const std::string& ip, const std::string& campo);
    // zeda-cli with these arguments (the test's settings file).
    e2e::CommandResult cli(std::vector<std::string> argumentos);
    std::string arquivoConfig() const;

    // The sections the window hosts (all of them unless a test sets its own
    // before abrir).
    TFormTestes::FabricaSecoes m_fabrica = CriarSecoesTestes;

    static e2e::DeviceNamespace* s_rede;
    // Message boxes never block a test; their texts are kept here.
    CapturedMessages m_mensagens;
    QTemporaryDir m_pasta;
    std::unique_ptr<e2e::SimulatedFleet> m_frota;
    std::unique_ptr<TFormTestes> m_janela;
};

}  // namespace zeda::gui

// Readable QString values in failure messages.
inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}
