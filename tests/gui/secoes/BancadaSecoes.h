#pragma once

// The test bed of the tests window's file and configuration pages on their
// own: a simulated device on loopback, a real connector to it, and a small
// stand-in for the window around the sections (the tabs, the device state
// after activation, the page lock, the settings file of the test's own).
//
// The tests run inside netns-run, so nothing they send leaves the machine.
// Test thread only.

#include "GuiTest.h"
#include "app/ConfiguracaoZEDA.h"
#include "protocol/TConectorVTR1.h"
#include "tests/e2e/Fleet.h"
#include "ui/tests/TSecaoTestes.h"

#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zeda::gui {

// The device the tests talk to.
inline constexpr const char* IP_EQUIPAMENTO = "127.0.0.2";
inline constexpr std::uint16_t PORTA_EQUIPAMENTO = 5600;
inline constexpr const char* SERIE_EQUIPAMENTO = "7:6:0:1";

class ContextoFalso : public TContextoTestes {
public:
    ContextoFalso(const std::string& arquivoConfig);
    ~ContextoFalso() override;

    // Starts the connector and fills the state as activation does.
    void ativar();
    void desativar();

    bool VerificarComunicacao() override { return m_estado.ativo; }
    TConectorVTR1& Conector() override { return m_conector; }
    TTestDriver& Driver() override;
    const TEstadoTestes& Estado() const override { return m_estado; }
    INotificador& Notificador() override;
    std::shared_ptr<INotificador> NotificadorCompartilhado() override;
    QWidget* Janela() override { return &m_abas; }
    QString NumSerieTexto() const override { return QString::fromLatin1(SERIE_EQUIPAMENTO); }
    QString EnderecoTexto() const override;
    // The address stays the simulated device's: nothing here moves it.
    void DefinirEnderecoTexto(const QString& /*texto*/) override {}
    const std::vector<TConfiguracaoVTR1>& DispositivosConhecidos() const override { return m_conhecidos; }
    void SalvarSelecao() override {}
    const TConfiguracaoVTR1* DispositivoSelecionado() const override { return &m_conhecidos.front(); }
    std::string ArquivoConfig() const override { return m_arquivoConfig; }
    QWidget* Pagina(PaginaTestes pagina) override;
    QTabWidget* Paginas() override { return &m_abas; }
    void BloquearTrocaPagina(bool bloquear) override;

    // Every lock and unlock of the tabs, in order.
    const std::vector<bool>& Bloqueios() const { return m_bloqueios; }
    // Puts a section into its tab.
    void Hospedar(PaginaTestes pagina, TSecaoTestes* secao);

private:
    TConectorVTR1 m_conector;
    TEstadoTestes m_estado;
    QTabWidget m_abas;
    std::map<PaginaTestes, QWidget*> m_paginas;
    std::vector<TConfiguracaoVTR1> m_conhecidos;
    std::vector<bool> m_bloqueios;
    std::string m_arquivoConfig;
};

class BancadaSecoes : public ::testing::Test {
protected:
    // One device of the model given, with the fleet fields given.
    void iniciar(const std::string& modelo, const std::string& campos = {});
    std::string controle(const std::string& comando) { return m_frota->Control(comando); }
    // Puts bytes into the device's file system.
    void colocarNoEquipamento(const std::string& nome, const std::string& bytes);
    // What the device's file system holds under a name ("" when nothing).
    std::string lerDoEquipamento(const std::string& nome);
    // A file of the test's own folder.
    std::string caminho(const std::string& nome) const { return m_pasta.filePath(QString::fromStdString(nome)).toStdString(); }

    CapturedMessages m_mensagens;
    // No blanks in its path: paths travel on the simulator's control line.
    QTemporaryDir m_pasta{QDir::tempPath() + QStringLiteral("/zeda-secoes-XXXXXX")};
    std::unique_ptr<e2e::SimulatedFleet> m_frota;
    std::unique_ptr<ContextoFalso> m_contexto;
};

// The whole content of a file ("" when it does not exist).
std::string conteudo(const std::string& caminho);
void gravar(const std::string& caminho, const std::string& bytes);

}  // namespace zeda::gui

// Readable QString values in failure messages.
inline void PrintTo(const QString& texto, std::ostream* saida)
{
    *saida << '"' << texto.toStdString() << '"';
}
