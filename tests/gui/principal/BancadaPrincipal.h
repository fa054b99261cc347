#pragma once

// The test bed of the main window tests: a settings file of the test's own, a
// device namespace joined to the test's by a veth link (devices on their own
// port 5546, as on a technician's device network), a fleet in it, and the
// window opened on the offscreen platform with its first Reload done.
//
// The tests run inside netns-run, so nothing they send leaves the machine.
// Test thread only.

#include "GuiTest.h"
#include "tests/e2e/Fleet.h"
#include "tests/e2e/TestBed.h"
#include "ui/main/TFormZEDAPrincipal.h"

#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zeda::gui {

inline QStringList textosDe(std::initializer_list<const char*> textos)
{
    QStringList lista;
    for (const char* t : textos)
        lista << QString::fromUtf8(t);
    return lista;
}

class BancadaPrincipal : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    BancadaPrincipal();
    ~BancadaPrincipal() override;

    // The usual fleet: a VT-R3 with every field set, a PAXEL in its boot
    // loader, an old VT-R1 without the secured probe whose server is another
    // machine, and a TIRSO at 1.00.30 without the probe whose server is this one.
    static std::vector<std::string> frota();
    void iniciarFrota(const std::vector<std::string>& linhas = frota());

    // Portuguese, the test's settings file, no language file, ageing only when
    // the test calls it.
    OpcoesZEDA opcoes() const;
    // Creates and shows the window and waits for the first Reload.
    void abrir(OpcoesZEDA opcoes);
    void abrir() { abrir(opcoes()); }
    void recarregarEEsperar();

    TFormZEDAPrincipal& janela() { return *m_janela; }
    template <class T> T* c(const char* nome) { return control<T>(*m_janela, nome); }
    QTreeWidgetItem* linha(const char* serie);
    int imagem(const char* serie);
    QStringList textos(const char* serie);
    std::string arquivoConfig() const;

    static e2e::DeviceNamespace* s_rede;
    // Message boxes never block a test; their texts are kept here.
    CapturedMessages m_mensagens;
    QTemporaryDir m_pasta;
    std::unique_ptr<e2e::SimulatedFleet> m_frota;
    std::unique_ptr<TFormZEDAPrincipal> m_janela;
};

}  // namespace zeda::gui

// Readable QString values in failure messages.
inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}
