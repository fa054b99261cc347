/*
 * Builds the bed on which one page runs alone and gives tests a way to the device that does not
 * pass through the page. iniciar() comes first, since it creates the fleet that controle() speaks
 * to and the context the page is built on. ativar() then starts the connector and fills the state
 * that pages read. Files travel to and from the device by way of a scratch file in the test's
 * folder, whose path is sent on the simulator's control line.
 */
#include "BancadaSecoes.h"

#include "support/Format.h"

#include <QTabBar>
#include <QVBoxLayout>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zeda::gui {

ContextoFalso::ContextoFalso(const std::string& arquivoConfig)
    : m_conector(IP_EQUIPAMENTO, PORTA_EQUIPAMENTO), m_arquivoConfig(arquivoConfig)
{
    // DispositivoSelecionado() returns the front of this list, so it must not become empty.
    m_conhecidos.push_back({SERIE_EQUIPAMENTO, IP_EQUIPAMENTO, PORTA_EQUIPAMENTO, false, {}});
    m_abas.resize(900, 600);
}

ContextoFalso::~ContextoFalso()
{
    desativar();
}

void ContextoFalso::ativar()
{
    m_conector.Iniciar();
    m_estado.modelo = m_conector.ModeloEquipamento();
    m_estado.versao = m_conector.Versao();
    m_estado.ip = IP_EQUIPAMENTO;
    m_estado.porta = PORTA_EQUIPAMENTO;
    m_estado.ativo = true;
}

void ContextoFalso::desativar()
{
    // The flag lets this run twice, or without ativar(), and stop only a connector that was
    // started.
    if (m_estado.ativo) m_conector.Finalizar();
    m_estado.ativo = false;
}

TTestDriver& ContextoFalso::Driver()
{
    throw std::logic_error("the file and configuration pages use no test driver");
}

INotificador& ContextoFalso::Notificador()
{
    throw std::logic_error("the file and configuration pages post nothing");
}

std::shared_ptr<INotificador> ContextoFalso::NotificadorCompartilhado()
{
    throw std::logic_error("the file and configuration pages post nothing");
}

QString ContextoFalso::EnderecoTexto() const
{
    return QString::fromStdString(Format("%s:%d", {IP_EQUIPAMENTO, PORTA_EQUIPAMENTO}));
}

QWidget* ContextoFalso::Pagina(PaginaTestes pagina)
{
    // Tabs are made on first request, so their index follows the order of requests and not the
    // enum value; the map finds them again.
    auto it = m_paginas.find(pagina);
    if (it != m_paginas.end()) return it->second;
    auto* widget = new QWidget;
    m_paginas[pagina] = widget;
    m_abas.addTab(widget, QString::number(static_cast<int>(pagina)));
    return widget;
}

void ContextoFalso::Hospedar(PaginaTestes pagina, TSecaoTestes* secao)
{
    QWidget* widget = Pagina(pagina);
    // Call once for each page: Qt does not accept a second layout on a widget that has one.
    auto* layout = new QVBoxLayout(widget);
    layout->addWidget(secao);
}

void ContextoFalso::BloquearTrocaPagina(bool bloquear)
{
    m_bloqueios.push_back(bloquear);
    m_abas.tabBar()->setEnabled(!bloquear);
}

void BancadaSecoes::iniciar(const std::string& modelo, const std::string& campos)
{
    // A fatal check leaves only this function; the calling test goes on.
    ASSERT_TRUE(m_pasta.isValid());
    m_frota = std::make_unique<e2e::SimulatedFleet>(std::vector<std::string>{
        Format("ip=%s port=%d serial=%s model=%s version=1.00.37f1 %s",
               {IP_EQUIPAMENTO, PORTA_EQUIPAMENTO, SERIE_EQUIPAMENTO, modelo, campos})});
    m_contexto = std::make_unique<ContextoFalso>(caminho("ZEDA.ini"));
}

void BancadaSecoes::colocarNoEquipamento(const std::string& nome, const std::string& bytes)
{
    const std::string origem = caminho("para-o-equipamento");
    gravar(origem, bytes);
    const std::string r = controle(Format("file %s:%d put %s %s", {IP_EQUIPAMENTO, PORTA_EQUIPAMENTO, nome, origem}));
    ASSERT_EQ(r.rfind("ok", 0), 0u) << r;
}

std::string BancadaSecoes::lerDoEquipamento(const std::string& nome)
{
    const std::string destino = caminho("do-equipamento");
    std::filesystem::remove(destino);
    const std::string r = controle(Format("file %s:%d get %s %s", {IP_EQUIPAMENTO, PORTA_EQUIPAMENTO, nome, destino}));
    if (r.rfind("ok", 0) != 0) {
        // ASSERT_* cannot be used in a function that returns a value, so the failure is recorded
        // and an empty text returned.
        ADD_FAILURE() << r;
        return {};
    }
    return conteudo(destino);
}

std::string conteudo(const std::string& caminho)
{
    std::ifstream in(caminho, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void gravar(const std::string& caminho, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // simulator is told to read them.
    std::ofstream(caminho, std::ios::binary) << bytes;
}

}  // namespace zeda::gui
